#pragma once

#include "engine/device/WebCamDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// A V4L2 capture device. A worker thread opens the camera, waits for its buffers, converts each
// picture (YUYV or Motion-JPEG) to RGBA and leaves the newest one for the main thread. Everything
// but the hand-over of that picture (under the lock) belongs to the worker while it runs.
class V4l2WebCam : public WebCamDevice {
public:
    explicit V4l2WebCam(std::string path);
    ~V4l2WebCam() override;

    bool Start(int requestedWidth, int requestedHeight, int requestedFPS) override;
    void Stop() override;
    bool TakeFrame(double seconds, WebCamFrame& frame) override;

    // Whether the path is a V4L2 device that captures video.
    static bool IsCaptureDevice(const std::string& path);

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    // On the worker: the device, its format and its buffers; false (logged) when any step fails.
    bool Open(int requestedWidth, int requestedHeight, int requestedFPS);
    void Capture();
    void Close();

    std::string path;
    int fd = -1;
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<Buffer> buffers;

    std::thread worker;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    WebCamFrame newest;
    bool fresh = false;
};

} // namespace engine
