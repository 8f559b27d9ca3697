// The window, its input, frame pacing, capture keys and shader loading, on a
// real X server (Xvfb) driven by xdotool.
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/window_fixture.h"

namespace platform_test {
namespace {

using WindowBasics = WindowTest;

TEST_F(WindowBasics, OpensTheAskedSizeWithAnOpenGl33CoreContext) {
    EXPECT_EQ(GetScreenWidth(), kWidth);
    EXPECT_EQ(GetScreenHeight(), kHeight);
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number for the comparison: 3.3 gives 33 and 4.1 gives 41, so
    // newer contexts pass too.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_FALSE(WindowShouldClose());
}

// Draws in a space 1080 units wide, scaled to the window: the zoom is 1280 / 1080 = 1.185 and the
// visible height is 720 / 1280 * 1080 = 607.5 units. The panel spans 660 + 420 = 1080 units, so it
// should end exactly at the right edge.
TEST_F(WindowBasics, RectanglesAreDrawnInCameraSpace) {
    const float zoom = static_cast<float>(kWidth) / 1080.0f;
    const float virtual_height = static_cast<float>(kHeight) / static_cast<float>(kWidth) * 1080.0f;
    BeginDrawing();
    ClearBackground({0, 0, 0, 255});
    BeginMode2D({{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, zoom});
    DrawRectangleRec({660.0f, 0.0f, 420.0f, virtual_height}, {20, 20, 20, 255});
    // Ending the mode flushes raylib's batch. The rectangle must be in the framebuffer before
    // read_frame runs, and the read must come before EndDrawing swaps the buffers.
    EndMode2D();
    const Frame frame = read_frame();
    EndDrawing();
    // The panel's left edge is at 660 units = 782.2 pixels.
    EXPECT_EQ(frame.brightest(0, 0, 780, kHeight), 0);
    const Color panel = frame.at(800, 700);
    EXPECT_EQ(panel.r, 20);
    EXPECT_EQ(panel.g, 20);
    EXPECT_EQ(panel.b, 20);
    EXPECT_EQ(frame.at(kWidth - 1, kHeight - 1).r, 20) << "the panel reaches the bottom-right corner";
}

// raylib reads the exit key in the input poll at the end of a frame, so
// WindowShouldClose may answer true only from the next frame on, and it may
// answer so for that one frame alone (a system raylib clears the request at
// the following poll): it is asked after every frame from the moment the key
// goes down, and once is enough.
TEST_F(WindowBasics, EscapeMakesWindowShouldCloseTrue) {
    run_frames(3);  // let the window appear before typing into it
    xdotool("mousemove --sync 600 300");
    bool asked_to_close = false;
    const auto ask = [&asked_to_close] {
        asked_to_close = asked_to_close || WindowShouldClose();
        return asked_to_close;
    };
    press_keys({"Escape"}, [&ask] { ask(); });
    EXPECT_TRUE(asked_to_close || run_frames_until(ask, 300));
}

TEST_F(WindowBasics, MouseButtonCountsAsPressedOnlyOnTheFrameItWentDown) {
    xdotool("mousemove --sync 200 150");
    // The move arrives through the X server some frames later, so the test waits for it. Both
    // coordinates come with the same move, which is why y is then checked without waiting.
    ASSERT_TRUE(run_frames_until([] { return GetMousePosition().x == 200.0f; }, 300));
    EXPECT_EQ(GetMousePosition().y, 150.0f);
    xdotool("mousedown 1");
    // Stops on the very frame that reports the press, so the ten frames counted below all come
    // after it while the button is still down.
    ASSERT_TRUE(run_frames_until([] { return IsMouseButtonPressed(MOUSE_BUTTON_LEFT); }, 300));
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_RIGHT));
    int pressed_frames = 0;
    for (int frame = 0; frame < 10; ++frame) {
        run_frames(1);
        pressed_frames += IsMouseButtonPressed(MOUSE_BUTTON_LEFT) ? 1 : 0;
    }
    EXPECT_EQ(pressed_frames, 0) << "holding the button is not pressing it again";
    xdotool("mouseup 1");
    run_frames(3);
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    // Nothing is asserted about the cursor; the two calls just have to return.
    SetMouseCursor(MOUSE_CURSOR_POINTING_HAND);
    SetMouseCursor(MOUSE_CURSOR_DEFAULT);
}

// A paced frame ends no sooner than a target period after the end of the
// one before. The first frame after the window opened (or after any pause
// between frames) is paced from the end of that previous frame, so it may be
// short: one frame is run first, and the count starts at its end. Each frame
// is allowed a millisecond of timer slack.
TEST_F(WindowBasics, FramesArePacedToTheTargetRate) {
    SetTargetFPS(60);
    run_frames(1);
    const double start = GetTime();
    run_frames(6);
    EXPECT_GE(GetFrameTime(), 1.0f / 60.0f - 0.001f);
    EXPECT_GE(GetTime() - start, 6.0 / 60.0 - 6 * 0.001);
}

TEST_F(WindowBasics, F12SavesAScreenshotNamedFromTheCounter) {
    // A file left by an earlier run would satisfy the wait at once. Removing a file that does not
    // exist is not an error here.
    std::filesystem::remove("screenshot000.png");
    xdotool("mousemove --sync 600 300");
    press_keys({"F12"});
    EXPECT_TRUE(run_frames_until([] { return std::filesystem::exists("screenshot000.png"); }, 300));
}

#ifdef PLATFORM_TEST_OWN_PLATFORM
// A missing or short file leaves zero bytes in the header, so the comparison fails and file_size,
// which throws for a missing file, is not reached. The size test rejects a file holding little
// more than a header.
bool is_gif(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string header(6, '\0');
    file.read(header.data(), 6);
    return header == "GIF89a" && std::filesystem::file_size(path) > 1000;
}

// raylib 6 dropped GIF recording (there Left Control + F12 takes a
// screenshot); our platform layer keeps it.
TEST_F(WindowBasics, F12SavesAScreenshotAndControlF12RecordsAGif) {
    for (const char* name : {"screenshot000.png", "screenrec001.gif"}) std::filesystem::remove(name);
    xdotool("mousemove --sync 600 300");
    press_keys({"F12"});
    ASSERT_TRUE(run_frames_until([] { return std::filesystem::exists("screenshot000.png"); }, 300));
    // The same key pair starts the recording and, pressed again, stops it. The 40 frames between
    // are about two thirds of a second at 60 frames per second.
    press_keys({"Control_L", "F12"});
    run_frames(40);  // long enough for a few recorded frames
    press_keys({"Control_L", "F12"});
    run_frames(10);
    EXPECT_TRUE(std::filesystem::exists("screenrec001.gif"));
    CloseWindow();
    EXPECT_TRUE(is_gif("screenrec001.gif"));
}
#endif

// The log reads the same whichever library wrote it.
TEST_F(WindowBasics, StartShaderAndTextureLogLinesUseRaylibsWording) {
    // SetUp opened its window at warning level, so the start-up lines were not logged. The window
    // is opened again with the level lowered and stdout captured first; TearDown closes this
    // second one.
    CloseWindow();
    SetTraceLogLevel(LOG_INFO);
    testing::internal::CaptureStdout();
    InitWindow(kWidth, kHeight, kTitle);
    const Shader shader =
        LoadShader(PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.vs", PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.fs");
    // Four pixels of two bytes each, grey then alpha, which matches the 2 x 2 size and the format
    // given to the image.
    const unsigned char pixels[2 * 2 * 2] = {255, 0, 255, 64, 255, 128, 255, 255};
    const Texture2D texture =
        LoadTextureFromImage(Image{const_cast<unsigned char*>(pixels), 2, 2, 1, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA});
    // Ends the capture and restores the level before the first ASSERT, which could leave the test
    // early.
    const std::string log = testing::internal::GetCapturedStdout();
    SetTraceLogLevel(LOG_WARNING);
    ASSERT_TRUE(IsWindowReady()) << log;
    UnloadTexture(texture);
    UnloadShader(shader);

    // Each entry is a regular expression. The ids are matched as digits because the driver picks
    // them, and in the raw strings \n is the expression's own escape for a line feed.
    const std::string expected[] = {
        "INFO: Initializing raylib " RAYLIB_VERSION "\n",
        R"(INFO: SHADER: \[ID [0-9]+\] Vertex shader compiled successfully\n)",
        R"(INFO: SHADER: \[ID [0-9]+\] Fragment shader compiled successfully\n)",
        R"(INFO: TEXTURE: \[ID [0-9]+\] Texture loaded successfully \(2x2 \| GRAY_ALPHA \| 1 mipmaps\)\n)",
    };
    // Each line is searched for separately, so their order in the log is not checked.
    for (const std::string& line : expected)
        EXPECT_TRUE(std::regex_search(log, std::regex(line))) << line << "\nin:\n" << log;
}

TEST_F(WindowBasics, MissingShaderFilesFallBackToTheDefaultShaderWithAWarning) {
    SetTraceLogLevel(LOG_INFO);
    testing::internal::CaptureStdout();
    const Shader shader = LoadShader("no/such/shader.vs", "no/such/shader.fs");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("WARNING: "), std::string::npos) << log;
    // Asserted rather than expected, since the calls below use the id and the location table.
    ASSERT_NE(shader.id, 0u);
    ASSERT_NE(shader.locs, nullptr);
    EXPECT_EQ(GetShaderLocation(shader, "shownCharacterCount"), -1);

    BeginDrawing();
    ClearBackground({0, 0, 0, 255});
    BeginMode2D({{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f});
    BeginShaderMode(shader);
    DrawRectangleRec({10.0f, 10.0f, 20.0f, 20.0f}, {200, 0, 0, 255});
    EndShaderMode();
    EndMode2D();  // the shader did not change, so this is what draws the batch
    const Frame frame = read_frame();
    EndDrawing();
    // The square covers 10 to 30 in both directions at zoom 1, so (20, 20) is its middle, well
    // away from the edges.
    EXPECT_EQ(frame.at(20, 20).r, 200) << "the default shader still draws";
    UnloadShader(shader);
}

}  // namespace
}  // namespace platform_test
