-- Player configuration, read once at start.
-- resolution: window size in pixels.
-- save_file: where the reading is saved after every choice and rewind, and
-- resumed from at start (a path relative to the working directory). Remove
-- the "--" in front of it to keep your place between sessions.
config = {
    resolution = {
        x = 1280,
        y = 720,
    },
    -- save_file = "fernhollow.save",
}
