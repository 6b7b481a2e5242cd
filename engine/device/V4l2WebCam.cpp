/*
 * Runs a camera on a worker thread: Start launches it, Open negotiates format and buffers, and
 * Capture loops, taking a filled buffer, converting it and giving it back to the driver. The
 * finished picture passes to TakeFrame through newest and fresh, both guarded by the mutex; a
 * picture not fetched in time is replaced by the next. Stop raises a flag, joins the worker and
 * only then releases the device, which is why fd and buffers have no lock.
 */
#include "engine/device/V4l2WebCam.h"

#include "engine/core/Log.h"
#include "engine/device/WebCamFormats.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <span>

namespace engine {
namespace {

// A signal can interrupt the call, so it is repeated until it succeeds or fails for another
// reason, with errno left for the caller.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

std::string Error() {
    return std::strerror(errno);
}

} // namespace

V4l2WebCam::V4l2WebCam(std::string path_) : path(std::move(path_)) {}

V4l2WebCam::~V4l2WebCam() {
    Stop();
}

bool V4l2WebCam::IsCaptureDevice(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability cap{};
    bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok) return false;
    // capabilities covers the whole hardware, device_caps just this node. A camera may have a
    // second node for metadata, which would otherwise pass as a capture device.
    std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

bool V4l2WebCam::Start(int requestedWidth, int requestedHeight, int requestedFPS) {
    // Joins an earlier worker first; assigning to a std::thread that is still joinable would end
    // the program.
    Stop();
    // Opening and negotiating can take a camera a good part of a second: it happens on the worker,
    // so the frame that starts the camera is not held up. A camera that fails there delivers nothing.
    stopping = false;
    worker = std::thread([this, requestedWidth, requestedHeight, requestedFPS] {
        if (Open(requestedWidth, requestedHeight, requestedFPS)) Capture();
    });
    return true;
}

bool V4l2WebCam::Open(int requestedWidth, int requestedHeight, int requestedFPS) {
    fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Log::Warning("The camera " + path + " cannot be opened: " + Error());
        return false;
    }
    // YUYV first (every UVC camera has it, and libv4l2 can make it from other formats), then MJPEG.
    bool formatSet = false;
    for (std::uint32_t f : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<std::uint32_t>(requestedWidth);
        fmt.fmt.pix.height = static_cast<std::uint32_t>(requestedHeight);
        fmt.fmt.pix.pixelformat = f;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may accept the call yet change the request, so the format is compared and the
        // size and stride are taken from its answer.
        if (Ioctl(fd, VIDIOC_S_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == f) {
            format = f;
            width = static_cast<int>(fmt.fmt.pix.width);
            height = static_cast<int>(fmt.fmt.pix.height);
            stride = static_cast<int>(fmt.fmt.pix.bytesperline);
            formatSet = true;
            break;
        }
    }
    if (!formatSet || width <= 0 || height <= 0) {
        Log::Warning("The camera " + path + " offers neither YUYV nor MJPEG pictures.");
        Close();
        return false;
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator =
        static_cast<std::uint32_t>(requestedFPS > 0 ? requestedFPS : 30);
    Ioctl(fd, VIDIOC_S_PARM, &parm); // a camera with a fixed rate keeps its own

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver writes back how many buffers it granted, which can differ from the 4 asked for.
    if (Ioctl(fd, VIDIOC_REQBUFS, &req) != 0 || req.count < 1) {
        Log::Warning("The camera " + path + " gives no capture buffers: " + Error());
        Close();
        return false;
    }
    for (std::uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (Ioctl(fd, VIDIOC_QUERYBUF, &buf) != 0) {
            Log::Warning("The camera " + path + " buffer cannot be queried: " + Error());
            Close();
            return false;
        }
        void* p = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buf.m.offset);
        if (p == MAP_FAILED) {
            Log::Warning("The camera " + path + " buffer cannot be mapped: " + Error());
            Close();
            return false;
        }
        // Recorded before queuing, so that Close unmaps it if queuing fails. Its position equals
        // the driver's index, which Capture relies on.
        buffers.push_back({p, buf.length});
        if (Ioctl(fd, VIDIOC_QBUF, &buf) != 0) {
            Log::Warning("The camera " + path + " buffer cannot be queued: " + Error());
            Close();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd, VIDIOC_STREAMON, &type) != 0) {
        Log::Warning("The camera " + path + " does not start: " + Error());
        Close();
        return false;
    }
    return true;
}

void V4l2WebCam::Capture() {
    WebCamFrame converted;
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100); // wakes now and then to see whether it must stop
        if (r < 0 && errno != EINTR) break;
        // A timeout or a signal goes back to the stopping check, so an idle camera holds Stop up
        // for about 100 ms at most.
        if (r <= 0) continue;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(fd, VIDIOC_DQBUF, &buf) != 0) {
            if (errno == EAGAIN) continue;
            Log::Warning("The camera " + path + " stopped delivering pictures: " + Error());
            break;
        }
        bool ok = false;
        if (buf.index < buffers.size()) {
            // bytesused comes from the driver; capping it at the mapped length keeps the span
            // inside the mapping.
            std::span<const std::uint8_t> bytes(
                static_cast<const std::uint8_t*>(buffers[buf.index].start),
                std::min<std::size_t>(buf.bytesused, buffers[buf.index].length));
            ok = format == V4L2_PIX_FMT_YUYV
                     ? WebCamFormats::YuyvToRgba(bytes, width, height, stride, converted)
                     : WebCamFormats::MjpegToRgba(bytes, converted);
        }
        // The buffer goes back even when conversion failed, or the driver would run out of them;
        // it goes back only after conversion, since the driver may then overwrite it.
        Ioctl(fd, VIDIOC_QBUF, &buf);
        if (!ok) continue; // a torn or empty picture: wait for the next one
        std::lock_guard lock(mutex);
        // Swapping keeps the lock short and hands the old pixel storage back for the next
        // conversion.
        std::swap(newest, converted);
        fresh = true;
    }
}

bool V4l2WebCam::TakeFrame(double, WebCamFrame& frame) {
    std::lock_guard lock(mutex);
    if (!fresh) return false;
    // The caller's previous picture lands in newest, where its storage can be reused; clearing
    // fresh keeps it from being delivered again.
    std::swap(frame, newest);
    fresh = false;
    return true;
}

void V4l2WebCam::Stop() {
    stopping = true;
    if (worker.joinable()) worker.join();
    if (fd >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd, VIDIOC_STREAMOFF, &type);
    }
    Close();
    std::lock_guard lock(mutex);
    // A picture left from this run must not appear after a restart.
    fresh = false;
}

// Leaves no buffers and fd at -1, so a second call does nothing; Stop can therefore follow a
// failed Open that has already closed the device.
void V4l2WebCam::Close() {
    for (auto& b : buffers)
        v4l2_munmap(b.start, b.length);
    buffers.clear();
    if (fd >= 0) v4l2_close(fd);
    fd = -1;
}

} // namespace engine
