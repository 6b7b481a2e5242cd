/*
 * Plays a video with two threads: a worker that decodes frames into a short queue, and the main
 * thread, which picks from it. Prepare starts the worker, and Update polls it until the file is
 * open, then moves the clock and lets Present put the due frame into the texture. The clock
 * decides which frame is due, so a slow decoder makes pictures skip or lag but does not slow time.
 * Each jump in time goes through Worker::Seek, and shownFrame_ must be -1 afterwards so that
 * Present fetches a picture again.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

TOVRA_REGISTER_TYPE(VideoPlayer, "engine.video.VideoPlayer");

namespace {
// One switch for all players in the process.
std::atomic<bool> frameExact{false};
// How long a frame-exact frame waits for the worker before it shows what it has: long enough for
// any sane file on a slow machine, short enough that a wedged decoder cannot hang a test run.
constexpr auto kExactWait = std::chrono::seconds(10);
} // namespace

// Opens the file and decodes ahead of the shown frame on its own thread; the main thread takes
// frames as they fall due and asks for seeks. Everything shared is under one mutex.
class VideoPlayer::Worker {
public:
    enum class State { Opening, Open, Failed };

    explicit Worker(std::string path) : path_(std::move(path)) {
        // Started in the constructor's body, when every member already has its initial value,
        // because Run uses them at once.
        thread_ = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            // Set under the mutex so the worker cannot miss it between testing its wait condition
            // and going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        // stop_ is looked at between decoder calls, so this waits for the call in progress to
        // return.
        thread_.join();
    }

    // The open state; in frame-exact mode waits for the worker to leave Opening.
    State Poll(bool wait) {
        std::unique_lock lock(mutex_);
        // On a timeout the state is still Opening, and the player simply polls again on its next
        // Update.
        if (wait) changed_.wait_for(lock, kExactWait, [&] { return state_ != State::Opening; });
        return state_;
    }
    // Read without the lock: Run writes these fields once, before state_ leaves Opening, and not
    // again. Call them only after Poll has reported the matching state.
    const VideoInfo& info() const { return info_; }     // once Open
    const std::string& error() const { return error_; } // once Failed
    // Moves the samples out, so only the first call gets them.
    std::vector<float> TakeSound(int& channels, int& rate) {
        channels = soundChannels_;
        rate = soundRate_;
        return std::move(sound_);
    }

    void Seek(double seconds) {
        {
            std::lock_guard lock(mutex_);
            // Marks any frame being decoded right now as stale. Clearing the queue cannot reach
            // that frame, since the worker holds it outside the lock.
            ++generation_;
            seekPending_ = true;
            seekTarget_ = seconds;
            queue_.clear();
            eof_ = false;
        }
        changed_.notify_all();
    }

    // Takes every decoded frame up to number `index` and leaves the last of them in `out`. In
    // frame-exact mode waits until the frame due has been decoded (or the track has ended).
    bool Take(std::int64_t index, VideoFrame& out, bool exact) {
        std::unique_lock lock(mutex_);
        auto deadline = std::chrono::steady_clock::now() + kExactWait;
        bool got = false;
        for (;;) {
            // With frames 4, 5, 6 and 7 queued and index 6, this drops 4 and 5, leaves 6 in `out`
            // and keeps 7 for later.
            while (!seekPending_ && !queue_.empty() && queue_.front().index <= index) {
                out = std::move(queue_.front());
                queue_.pop_front();
                got = true;
            }
            // Outside frame-exact mode one pass is enough. In it, the wait ends with the exact
            // frame, or when none can come: after the loop above a non-empty queue starts beyond
            // `index`, and eof_ means nothing more follows.
            bool settled =
                !exact || (got && out.index == index) || (!seekPending_ && (!queue_.empty() || eof_));
            if (settled) break;
            changed_.notify_all(); // room freed: let the worker go on
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) break;
        }
        lock.unlock();
        if (got) changed_.notify_all();
        return got;
    }

private:
    // The most frames the queue holds; the worker sleeps when it is full, which bounds the memory
    // used by decoded pictures.
    static constexpr std::size_t kAhead = 6;

    void Run() {
        VideoDecoder decoder;
        std::string why;
        bool ok = decoder.Open(path_, &why);
        std::vector<float> sound;
        int channels = 0, rate = 0;
        // The whole sound track is decoded before the state becomes Open, so readyToPlay comes
        // only after that. A failure here costs the sound, not the video.
        if (ok && decoder.info().hasAudio && !decoder.DecodeAudio(sound, channels, rate, &why))
            Log::Warning("VideoPlayer: the sound of \"" + path_ + "\" is left out: " + why);
        {
            std::lock_guard lock(mutex_);
            info_ = decoder.info();
            error_ = why;
            sound_ = std::move(sound);
            soundChannels_ = channels;
            soundRate_ = rate;
            state_ = ok ? State::Open : State::Failed;
        }
        changed_.notify_all();
        if (!ok) return;
        for (;;) {
            std::unique_lock lock(mutex_);
            // After the end of the track the worker sleeps here until a seek or a stop; it does
            // not exit, because looping and rewinding need it again.
            changed_.wait(lock, [&] { return stop_ || seekPending_ || (!eof_ && queue_.size() < kAhead); });
            if (stop_) return;
            if (seekPending_) {
                // Cleared before the lock is released, so a seek that arrives while the decoder is
                // seeking sets it again and is handled on the next round.
                seekPending_ = false;
                double target = seekTarget_;
                lock.unlock();
                decoder.Seek(target);
                continue;
            }
            // Noted under the lock, before decoding without it. The main thread can take frames or
            // seek during the slow Next call, and a changed number afterwards tells that a seek
            // happened.
            std::uint64_t generation = generation_;
            lock.unlock();
            VideoFrame frame;
            bool got = decoder.Next(frame);
            lock.lock();
            if (generation != generation_) continue; // a seek came meanwhile: this frame is stale
            if (got)
                queue_.push_back(std::move(frame));
            else
                eof_ = true;
            lock.unlock();
            changed_.notify_all();
        }
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    VideoInfo info_;
    std::string error_;
    std::vector<float> sound_;
    int soundChannels_ = 0, soundRate_ = 0;
    std::deque<VideoFrame> queue_;
    std::uint64_t generation_ = 0;
    bool seekPending_ = false;
    double seekTarget_ = 0;
    bool eof_ = false;
    bool stop_ = false;
    std::thread thread_;
};

VideoPlayer::VideoPlayer() : texture_(std::make_shared<Texture>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Register(TypeBuilder<VideoPlayer>& t) {
    t.Setting("url", &VideoPlayer::url);
    t.Setting("prepareOnAwake", &VideoPlayer::prepareOnAwake);
    t.Setting("playOnAwake", &VideoPlayer::playOnAwake);
    t.Setting("isLooping", &VideoPlayer::isLooping);
    t.Setting("playbackSpeed", &VideoPlayer::playbackSpeed);
    t.Setting("targetRawImage", &VideoPlayer::targetRawImage);
    t.Setting("targetAudioSource", &VideoPlayer::targetAudioSource);
    t.Message("Play", &VideoPlayer::Play);
    t.Message("Pause", &VideoPlayer::Pause);
    t.Message("Stop", &VideoPlayer::Stop);
    t.Message("Prepare", &VideoPlayer::Prepare);
}

void VideoPlayer::SetFrameExact(bool exact) {
    frameExact = exact;
}
bool VideoPlayer::FrameExact() {
    return frameExact;
}

std::string VideoPlayer::ResolveContentPath(const std::string& url, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::string();
    };
    if (url.empty()) return fail("no url is set");
    // A zero byte inside the url would cut the path short once it is passed on as a C string.
    if (url.find("://") != std::string::npos || url.find('\0') != std::string::npos)
        return fail("only files of the content folder are played");
    fs::path relative(url);
    if (relative.has_root_path()) return fail("the path must be relative to the content folder");
    std::error_code ec;
    fs::path root = fs::weakly_canonical(Content::Root(), ec);
    if (ec) return fail("the content folder cannot be read");
    // Canonical on both sides, so neither ".." nor a symbolic link can lead outside.
    fs::path full = fs::weakly_canonical(root / relative, ec);
    if (ec) return fail("the path cannot be resolved");
    // With the root /content, "video/../x.mp4" gives "x.mp4" and is accepted, while "../x.mp4"
    // gives a path that begins with ".." and is refused. "." is the folder itself.
    fs::path inside = full.lexically_relative(root);
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        return fail("the path leaves the content folder");
    // weakly_canonical also accepts paths that do not exist, so a missing file is caught only
    // here.
    if (!fs::is_regular_file(full, ec)) return fail("no such file");
    return full.string();
}

void VideoPlayer::Prepare() {
    // Calling again with the same url changes nothing; a changed url closes the old video and
    // opens the new one.
    if (worker_ && openedUrl_ == url) return;
    Close();
    error_.clear();
    std::string why;
    std::string path = ResolveContentPath(url, &why);
    if (path.empty()) {
        Fail(why);
        return;
    }
    openedUrl_ = url;
    worker_ = std::make_unique<Worker>(path);
}

void VideoPlayer::Play() {
    if (!prepared_) {
        // CheckOpened calls Play again once the file is open.
        playWhenReady_ = true;
        if (!worker_) Prepare();
        return;
    }
    if (playing_) return;
    // Played again after the end: from the start.
    if (time_ >= length()) SetTime(0);
    playing_ = true;
    paused_ = false;
    StartSound();
}

void VideoPlayer::Pause() {
    // Also cancels a Play that is still waiting for the file to open.
    playWhenReady_ = false;
    if (!prepared_ || !playing_) return;
    playing_ = false;
    paused_ = true;
    if (auto* source = targetAudioSource.get(); source && sound_) source->Pause();
}

void VideoPlayer::Stop() {
    playWhenReady_ = false;
    bool was = playing_ || paused_;
    // Cleared before SetTime, which would otherwise start the sound again at the new position.
    playing_ = false;
    paused_ = false;
    if (prepared_ && (was || time_ > 0)) SetTime(0);
    if (auto* source = targetAudioSource.get(); source && sound_) source->Stop();
}

void VideoPlayer::SetTime(double seconds) {
    // Before the file is open its length is unknown, so only the lower limit applies; CheckOpened
    // applies the upper one later.
    double len = prepared_ ? length() : seconds;
    // Infinity and NaN become 0, and the upper bound is kept from falling below 0 because
    // std::clamp needs ordered bounds.
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(0.0, len));
    if (!prepared_) return;
    worker_->Seek(time_);
    // Makes Present fetch a picture even if the frame number stays the same. Update calls Present
    // while paused too, so a seek shows then as well.
    shownFrame_ = -1;
    if (auto* source = targetAudioSource.get(); source && sound_ && playing_) StartSound();
}

std::int64_t VideoPlayer::frame() const {
    if (info_.frameRate <= 0) return 0;
    // The small addition makes up for rounding: a product of 28.9999999999 gives frame 29, not 28,
    // so the time set by SetFrame(29) leads back to 29.
    std::int64_t f = static_cast<std::int64_t>(std::floor(time_ * info_.frameRate + 1e-6));
    // At the very end of 250 frames the product is 250, which is held to 249, the last frame.
    return std::clamp<std::int64_t>(f, 0, std::max<std::int64_t>(0, info_.frameCount - 1));
}

void VideoPlayer::SetFrame(std::int64_t frame) {
    if (info_.frameRate <= 0) return;
    SetTime(static_cast<double>(
                std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, info_.frameCount - 1))) /
            info_.frameRate);
}

double VideoPlayer::length() const {
    return info_.length;
}
std::int64_t VideoPlayer::frameCount() const {
    return info_.frameCount;
}
double VideoPlayer::frameRate() const {
    return info_.frameRate;
}
int VideoPlayer::width() const {
    return info_.width;
}
int VideoPlayer::height() const {
    return info_.height;
}

void VideoPlayer::OnEnable() {
    // With a worker already there, enabling does not resume: a player paused by OnDisable stays
    // paused until Play is called.
    if (worker_ || url.empty()) return;
    if (playOnAwake)
        Play();
    else if (prepareOnAwake)
        Prepare();
}

void VideoPlayer::OnDisable() {
    Pause();
}

void VideoPlayer::OnDestroy() {
    Close();
}

void VideoPlayer::Close() {
    // Joins the decoding thread, so nothing of the old video runs past this line.
    worker_.reset();
    prepared_ = false;
    playing_ = false;
    paused_ = false;
    shownFrame_ = -1;
    sound_.reset();
}

void VideoPlayer::Fail(const std::string& why) {
    // Built before Close(), because `why` can refer to a string inside the worker that Close()
    // destroys.
    error_ = "VideoPlayer: cannot play \"" + url + "\": " + why;
    Log::Error(error_);
    Close();
    playWhenReady_ = false;
    openedUrl_.clear();
    // The state is settled before the handlers run, so one of them may set another url and call
    // Play. The list is copied because a handler may change it.
    auto handlers = errorReceived;
    for (auto& h : handlers)
        if (h) h(*this, error_);
}

void VideoPlayer::CheckOpened() {
    switch (worker_->Poll(frameExact)) {
    case Worker::State::Opening:
        return;
    case Worker::State::Failed:
        Fail(worker_->error());
        return;
    case Worker::State::Open:
        break;
    }
    info_ = worker_->info();
    prepared_ = true;
    // Opaque black until the first picture arrives. The texture object stays the same, so whoever
    // holds it sees the new video.
    texture_->Reinitialize(info_.width, info_.height, Color32{0, 0, 0, 255});
    if (auto* image = targetRawImage.get()) image->texture = texture_;
    int channels = 0, rate = 0;
    auto samples = worker_->TakeSound(channels, rate);
    if (!samples.empty() && channels > 0 && rate > 0)
        sound_ = AudioClip::FromSamples(openedUrl_, std::move(samples), channels, rate);
    if (auto* source = targetAudioSource.get(); source && sound_) source->SetClip(sound_);
    // A position set before opening is kept as the starting point and limited now that the length
    // is known.
    time_ = std::clamp(time_, 0.0, length());
    if (time_ > 0) worker_->Seek(time_);
    auto handlers = readyToPlay;
    for (auto& h : handlers)
        if (h) h(*this);
    // A readyToPlay handler may have opened another url, which clears prepared_; the pending play
    // then waits for that file.
    if (playWhenReady_ && prepared_) {
        playWhenReady_ = false;
        Play();
    }
}

void VideoPlayer::StartSound() {
    auto* source = targetAudioSource.get();
    if (!source || !sound_) return;
    if (source->clip() != sound_) source->SetClip(sound_);
    source->SetPitch(std::clamp(playbackSpeed, 0.0f, 3.0f));
    // The sound track can be shorter than the pictures, which then go on in silence.
    if (time_ >= sound_->length()) {
        source->Stop();
        return;
    }
    source->SetTime(time_);
    // A source that is already playing only needed the new position.
    if (source->isPlaying()) return;
    source->Play();
}

void VideoPlayer::Update() {
    if (!worker_) return;
    // Opening and playing move on with the decoder's thread, not with anything the world knows of.
    if (!prepared_ || playing_)
        if (World* w = World::Current()) w->KeepAwake();
    if (!prepared_) {
        CheckOpened();
        if (!prepared_) return;
    }
    if (playing_) {
        time_ += static_cast<double>(Time::unscaledDeltaTime()) * std::clamp(playbackSpeed, 0.0f, 10.0f);
        double len = length();
        if (time_ >= len) {
            if (isLooping && len > 0) {
                // Keeps the overshoot so that loops do not drift: 10.3 s in a 10 s video continues
                // at 0.3 s.
                time_ = std::fmod(time_, len);
                worker_->Seek(time_);
                shownFrame_ = -1;
                StartSound();
            } else {
                time_ = len;
                playing_ = false;
            }
            // The picture for the new time is asked for before the handlers run, since they may
            // seek, stop or open something else.
            Present();
            auto handlers = finishedPlaying;
            for (auto& h : handlers)
                if (h) h(*this);
            return;
        }
    }
    Present();
}

void VideoPlayer::Present() {
    if (!worker_ || !prepared_) return;
    std::int64_t due = frame();
    if (due == shownFrame_) return;
    VideoFrame f;
    // With nothing to take, the old picture stays and the next Update tries again.
    if (!worker_->Take(due, f, frameExact)) return;
    if (f.index < shownFrame_ && shownFrame_ >= 0 && f.index < due) return; // a stale straggler
    // The number of the frame taken, not of the one due. If 12 is due and 10 is the newest
    // decoded, 10 is shown and the next Update asks again.
    shownFrame_ = f.index;
    texture_->SetPixels(f.width, f.height, std::move(f.pixels));
}

} // namespace engine
