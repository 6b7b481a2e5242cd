#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/video/VideoDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;
class RawImage;
class Texture;

// Plays a video file of the content folder into a texture, optionally shown by a RawImage, with its
// sound through an AudioSource. Settings: "url" (a content path, "video/x.mp4"), "prepareOnAwake",
// "playOnAwake", "isLooping", "playbackSpeed", "targetRawImage", "targetAudioSource".
//
// A worker thread opens the file and decodes pictures a few frames ahead; the frame shown is picked
// by the player's own time, which moves with the engine's real (unscaled) frame time, as sound does.
// The frame never waits for the worker, except in frame-exact mode (headless runs and tests), where
// it waits for the picture due so that every run shows the same picture on the same frame.
//
// Disabling the player (or deactivating its object) pauses it.
//
// A url that is empty, leaves the content folder or names a file that cannot be played is logged as
// an error, reported to `errorReceived`, and leaves the player stopped.
class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    std::string url;
    bool prepareOnAwake = true;
    bool playOnAwake = false;
    bool isLooping = false;
    float playbackSpeed = 1.0f; // 0..10; 0 holds the picture; the sound follows up to 3
    Ref<RawImage> targetRawImage;
    Ref<AudioSource> targetAudioSource;

    // Opens `url` in the background; readyToPlay follows when it is open.
    void Prepare();
    // Plays from the current time; before the video is prepared, prepares it and plays when ready.
    void Play();
    void Pause();
    // Stops and rewinds to the start; the video stays prepared.
    void Stop();

    // The player's position in seconds, clamped to 0..length.
    double time() const { return time_; }
    void SetTime(double seconds);
    // The frame on screen at the current time (time x frame rate, rounded down).
    std::int64_t frame() const;
    void SetFrame(std::int64_t frame);

    double length() const;
    std::int64_t frameCount() const;
    double frameRate() const;
    int width() const;
    int height() const;
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return prepared_ && !playing_ && paused_; }
    bool isPrepared() const { return prepared_; }
    const std::string& error() const { return error_; }
    // Number of the frame whose pixels the texture holds, -1 before the first.
    std::int64_t shownFrame() const { return shownFrame_; }
    // The picture (kept and reused for the player's life, so a RawImage may hold it).
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    std::vector<std::function<void(VideoPlayer&)>> readyToPlay;
    // At the end of the video: once when it stops there, or at each loop point when looping.
    std::vector<std::function<void(VideoPlayer&)>> finishedPlaying;
    std::vector<std::function<void(VideoPlayer&, const std::string&)>> errorReceived;

    // Frame-exact presentation (the frame waits for the picture due). Off by default; the headless
    // app and the tests turn it on.
    static void SetFrameExact(bool exact);
    static bool FrameExact();
    // The content path resolved to a file inside the content folder, or empty with the reason.
    static std::string ResolveContentPath(const std::string& url, std::string* error);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    static void Register(TypeBuilder<VideoPlayer>& t);

private:
    class Worker;

    void Fail(const std::string& why);
    void CheckOpened();
    void Present();
    void StartSound();
    void Close();

    std::unique_ptr<Worker> worker_;
    VideoInfo info_;
    std::shared_ptr<AudioClip> sound_;
    std::shared_ptr<Texture> texture_;
    std::string error_;
    std::string openedUrl_;
    double time_ = 0;
    std::int64_t shownFrame_ = -1;
    bool prepared_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool playWhenReady_ = false;
};

} // namespace engine
