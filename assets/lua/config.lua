-- Player configuration, read once at start.
-- resolution: window size in pixels.
config = {
    resolution = {
        x = 1280,
        y = 720,
    },
}
