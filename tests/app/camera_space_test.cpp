// The camera space is 1080 units wide for any window; its height follows the
// window's aspect ratio.
#include "app/camera_space.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CameraCase {
    app::Resolution window;
    float zoom;
    float virtual_height;
};

class CameraSpaceFor : public testing::TestWithParam<CameraCase> {};

TEST_P(CameraSpaceFor, ScalesTo1080UnitsWide) {
    const CameraCase& test = GetParam();
    const app::CameraSpace space = app::make_camera_space(test.window);
    EXPECT_FLOAT_EQ(space.camera.zoom, test.zoom);
    EXPECT_FLOAT_EQ(space.virtual_height, test.virtual_height);
    EXPECT_EQ(space.camera.offset.x, 0.0f);
    EXPECT_EQ(space.camera.offset.y, 0.0f);
    EXPECT_EQ(space.camera.target.x, 0.0f);
    EXPECT_EQ(space.camera.target.y, 0.0f);
    EXPECT_EQ(space.camera.rotation, 0.0f);
}

// The virtual height depends only on the aspect ratio: every 16:9 window is
// 607.5 units high, a portrait 9:16 one 1920.
INSTANTIATE_TEST_SUITE_P(Windows, CameraSpaceFor,
                         testing::Values(CameraCase{{1280, 720}, 1.1851852f, 607.5f},
                                         CameraCase{{1920, 1080}, 1.7777778f, 607.5f},
                                         CameraCase{{1080, 1920}, 1.0f, 1920.0f}),
                         [](const testing::TestParamInfo<CameraCase>& info) {
                             return std::to_string(info.param.window.width) + "x" +
                                    std::to_string(info.param.window.height);
                         });

}  // namespace
