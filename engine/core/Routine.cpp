/*
 * Runs coroutines as cooperative routines on the calling thread. Start files a record holding the
 * stack of nested coroutine frames and runs it at once until it waits or ends. A wait only files
 * an entry (id, wait number, frame) in a heap or list. Tick, ResumeBetweenFrames and
 * TickEndOfFrame pick the entries that are due and hand them to Resume, which drops stale ones and
 * goes on through Run. Stopping a suspended routine destroys its frames immediately, while a
 * running one is only marked and is destroyed by Run once it suspends.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

RoutineScheduler* gCurrent = nullptr;

// Timed waits due within this much of their time resume, so that sums of fixed steps that fall a
// hair short of the wait do not cost a frame.
constexpr double kTimeEpsilon = 1e-6;

// Reversed on purpose: the standard heap functions keep the greatest element in front, so ordering
// by "later" puts the earliest time there. With times 2.0 and 1.5, the 1.5 entry comes first;
// equal times go to the lower id.
bool Later(const auto& a, const auto& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.id > b.id;
}

} // namespace

// Pops and destroys the finished frame, then queues the waiting parent, unless the routine failed
// or was asked to stop, in which case Run destroys the remaining frames.
void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    RoutineRecord* r = h.promise().record;
    Handle parent = h.promise().parent;
    if (!r->stack.empty() && r->stack.back() == h) r->stack.pop_back();
    // This awaiter lives inside the frame being destroyed, so the record and the parent had to be
    // copied into locals beforehand. Nothing below may touch the promise.
    h.destroy();
    if (parent && !r->failed && !r->stopRequested) r->scheduler->PushReady(parent);
}

// An exception ends the whole routine, not just the frame that threw: it is logged here and the
// record marked failed, so an awaiting parent does not see it and cannot catch it. The owner's
// type name is read only while its life token says it is alive.
void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string owner = record && record->owner && record->ownerLife && record->ownerLife->alive
                            ? record->owner->TypeName()
                            : std::string("?");
    Log::Error("Routine '" + (record ? record->name : std::string()) + "' of " + owner + " failed: " + what);
    if (record) record->failed = true;
}

// Moves ownership of the child frame from the Routine object to the record's stack. The child is
// queued instead of resumed here, so Run's loop drives it and the native stack does not deepen
// with each nested routine.
bool Routine::await_suspend(Handle parent) {
    Handle child = Release();
    RoutineRecord* r = parent.promise().record;
    child.promise().record = r;
    child.promise().parent = parent;
    r->stack.push_back(child);
    r->scheduler->PushReady(child);
    return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) {
    auto* r = h.promise().record;
    r->scheduler->SuspendTimed(*r, seconds, realTime);
}

void WaitNextFrame::await_suspend(Routine::Handle h) {
    auto* r = h.promise().record;
    r->scheduler->SuspendNextFrame(*r);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) {
    auto* r = h.promise().record;
    r->scheduler->SuspendEndOfFrame(*r);
}

// The record gets its own copy of the predicate, which Resume clears while the awaiter in the
// coroutine frame still holds the original.
void WaitUntil::await_suspend(Routine::Handle h) {
    auto* r = h.promise().record;
    r->scheduler->SuspendPoll(*r, predicate);
}

void detail::SuspendPolling(Routine::Handle h, std::function<bool()> poll, bool betweenFrames) {
    auto* r = h.promise().record;
    r->scheduler->SuspendPoll(*r, std::move(poll));
    // Set after SuspendPoll, which leaves the flag alone; Resume turns it off again, so it applies
    // to this one wait.
    r->pollBetweenFrames = betweenFrames;
}

// The id is looked up in whichever scheduler is current, not the one that issued it. No current
// scheduler, an unknown id and a routine already asked to stop all count as done, so awaiting such
// a handle continues at once.
bool RoutineHandle::IsDone() const {
    auto* s = RoutineScheduler::Current();
    return !s || !s->IsRunning(id_);
}

void RoutineHandle::Stop() const {
    if (auto* s = RoutineScheduler::Current()) s->Stop(id_);
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    RoutineHandle self = *this;
    detail::SuspendPolling(h, [self] { return self.IsDone(); });
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineScheduler* RoutineScheduler::Current() {
    return gCurrent;
}
void RoutineScheduler::SetCurrent(RoutineScheduler* s) {
    gCurrent = s;
}

RoutineRecord* RoutineScheduler::Find(std::uint64_t id) const {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second.get();
}

// Runs the routine up to its first wait before returning, so the handle may already be done. An
// empty routine gives an empty handle and leaves no record.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::string name) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto rec = std::make_unique<RoutineRecord>();
    RoutineRecord& r = *rec;
    r.id = nextId_++;
    r.scheduler = this;
    r.owner = owner;
    r.ownerLife = owner ? owner->life() : nullptr;
    r.name = std::move(name);
    r.stack.push_back(h);
    h.promise().record = &r;
    records_.emplace(r.id, std::move(rec));
    byOwner_[owner].push_back(r.id);
    // Run may finish the routine and free its record, so the id is saved while r is still valid.
    std::uint64_t id = r.id;
    Run(r, h);
    return RoutineHandle(id);
}

// Works as a stack above base: a parent that awaits a child queues it, the child's end queues the
// parent, and the loop ends when a frame waits on something else and queues nothing. A routine
// started from inside another gets a nested Run, whose base keeps it from taking the outer one's
// entries. The record may be gone on return.
void RoutineScheduler::Run(RoutineRecord& r, Routine::Handle h) {
    std::size_t base = ready_.size();
    ready_.push_back(h);
    bool wasRunning = r.running;
    while (ready_.size() > base) {
        Routine::Handle next = ready_.back();
        ready_.pop_back();
        r.running = true;
        next.resume();
        if (r.failed || r.stopRequested) break;
    }
    r.running = wasRunning;
    if (r.failed || r.stopRequested)
        Destroy(r);
    else if (r.stack.empty())
        Forget(r);
}

// The wait number makes old entries harmless. An entry filed with 5 is resumed, which moves the
// record to 6, and the next wait files 7, so a leftover 5 no longer matches. A routine whose owner
// is null or dead is destroyed here instead of resumed.
void RoutineScheduler::Resume(std::uint64_t id, std::uint32_t seq) {
    RoutineRecord* r = Find(id);
    if (!r || r->waitSeq != seq || r->wait == RoutineRecord::Wait::None || r->running) return;
    if (!r->ownerLife || !r->ownerLife->alive) {
        Destroy(*r);
        return;
    }
    r->wait = RoutineRecord::Wait::None;
    r->poll = nullptr;
    r->pollBetweenFrames = false;
    ++r->waitSeq;
    ++resumes_;
    Run(*r, r->stack.back());
}

void RoutineScheduler::Destroy(RoutineRecord& r) {
    r.running = true; // a destructor of a routine local that stops this routine only marks it
    r.stopRequested = true;
    // A child may have been queued just before the stop was noticed. Left in ready_, its handle
    // would be resumed by an outer Run after its frame is destroyed.
    std::erase_if(ready_, [&](Routine::Handle h) {
        return std::find(r.stack.begin(), r.stack.end(), h) != r.stack.end();
    });
    // Leaf first, one frame at a time: destroying a parent never reaches into a live child.
    while (!r.stack.empty()) {
        Routine::Handle h = r.stack.back();
        r.stack.pop_back();
        h.destroy();
    }
    Forget(r);
}

void RoutineScheduler::Forget(RoutineRecord& r) {
    auto it = byOwner_.find(r.owner);
    if (it != byOwner_.end()) {
        std::erase(it->second, r.id);
        if (it->second.empty()) byOwner_.erase(it);
    }
    records_.erase(r.id);
}

// A running routine cannot have its frames destroyed under it, so it is marked and goes on until
// its next suspension. IsRunning already answers false for it in the meantime.
void RoutineScheduler::Stop(std::uint64_t id) {
    RoutineRecord* r = Find(id);
    if (!r) return;
    if (r->running)
        r->stopRequested = true;
    else
        Destroy(*r);
}

void RoutineScheduler::StopNamed(const Component* owner, const std::string& name) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // Works on a copy, because Destroy edits this list through Forget and erases it when it
    // becomes empty. Find is repeated for each id since destroying one routine may end another.
    std::vector<std::uint64_t> ids = it->second;
    for (auto id : ids)
        if (auto* r = Find(id); r && r->name == name && !r->stopRequested) Stop(id);
}

void RoutineScheduler::StopAll(const Component* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    std::vector<std::uint64_t> ids = it->second;
    for (auto id : ids)
        Stop(id);
}

void RoutineScheduler::StopEverything() {
    std::vector<std::uint64_t> ids;
    for (auto& [id, r] : records_)
        ids.push_back(id);
    for (auto id : ids)
        if (auto* r = Find(id)) {
            if (r->running)
                r->stopRequested = true;
            else
                Destroy(*r);
        }
    scaled_.clear();
    real_.clear();
    nextFrame_.clear();
    endOfFrame_.clear();
    polling_.clear();
}

bool RoutineScheduler::AnyRunning() const {
    for (auto& [id, r] : records_)
        if (r->running) return true;
    return false;
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
    auto* r = Find(id);
    return r && !r->stopRequested;
}

bool RoutineScheduler::IsRunning(const Component* owner, const std::string& name) const {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return false;
    for (auto id : it->second)
        if (auto* r = Find(id); r && r->name == name && !r->stopRequested) return true;
    return false;
}

// Infinity when nothing waits. The front entry may belong to a stopped routine, as Destroy does
// not search the heaps, so the time can be earlier than any live wait.
double RoutineScheduler::NextScaledWait() const {
    return scaled_.empty() ? std::numeric_limits<double>::infinity() : scaled_.front().time;
}

double RoutineScheduler::NextRealWait() const {
    return real_.empty() ? std::numeric_limits<double>::infinity() : real_.front().time;
}

// Negative waits count as zero. At a scaled time of 10.0, a wait of 0.5 is due at 10.5. The stored
// frame keeps even a zero wait from ending in a Tick of the same frame.
void RoutineScheduler::SuspendTimed(RoutineRecord& r, double seconds, bool real) {
    r.wait = real ? RoutineRecord::Wait::Real : RoutineRecord::Wait::Scaled;
    ++r.waitSeq;
    r.waitFrame = frame_;
    auto& heap = real ? real_ : scaled_;
    heap.push_back({(real ? realNow_ : scaledNow_) + std::max(0.0, seconds), r.id, r.waitSeq, frame_});
    std::push_heap(heap.begin(), heap.end(), [](auto& a, auto& b) { return Later(a, b); });
}

void RoutineScheduler::SuspendNextFrame(RoutineRecord& r) {
    r.wait = RoutineRecord::Wait::NextFrame;
    ++r.waitSeq;
    nextFrame_.push_back({r.id, r.waitSeq, frame_});
}

void RoutineScheduler::SuspendEndOfFrame(RoutineRecord& r) {
    r.wait = RoutineRecord::Wait::EndOfFrame;
    ++r.waitSeq;
    endOfFrame_.push_back({r.id, r.waitSeq, frame_});
}

void RoutineScheduler::SuspendPoll(RoutineRecord& r, std::function<bool()> poll) {
    r.wait = RoutineRecord::Wait::Poll;
    ++r.waitSeq;
    r.poll = std::move(poll);
    polling_.push_back({r.id, r.waitSeq, frame_});
}

// Collects what is due first and resumes it afterwards, so a condition that held when polled may
// have been changed by a routine resumed earlier in the same Tick.
void RoutineScheduler::Tick() {
    const double scaledTime = scaledNow_, realTime = realNow_;
    const std::uint64_t frame = frame_;
    std::vector<Entry> due;
    auto drain = [&](std::vector<Timed>& heap, double now) {
        std::vector<Timed> notYet;
        auto cmp = [](auto& a, auto& b) { return Later(a, b); };
        // The tolerance makes a wait for 1.0 due at 0.9999999. Entries filed in this frame are set
        // aside until the loop ends; pushed back at once, they would return to the front and the
        // loop would not finish.
        while (!heap.empty() && heap.front().time <= now + kTimeEpsilon) {
            std::pop_heap(heap.begin(), heap.end(), cmp);
            Timed t = heap.back();
            heap.pop_back();
            if (t.frame < frame)
                due.push_back({t.id, t.seq, t.frame});
            else
                notYet.push_back(t);
        }
        for (auto& t : notYet) {
            heap.push_back(t);
            std::push_heap(heap.begin(), heap.end(), cmp);
        }
    };
    drain(scaled_, scaledTime);
    drain(real_, realTime);

    std::vector<Entry> pending;
    pending.swap(nextFrame_);
    for (auto& e : pending)
        (e.frame < frame ? due : nextFrame_).push_back(e);

    pending.clear();
    // The list is emptied before polling so that entries added meanwhile go into polling_ and do
    // not disturb this loop.
    pending.swap(polling_);
    for (auto& e : pending) {
        RoutineRecord* r = Find(e.id);
        if (!r || r->waitSeq != e.seq) continue;
        if (e.frame >= frame) {
            polling_.push_back(e);
            continue;
        }
        bool done = false;
        try {
            done = !r->poll || r->poll();
        } catch (const std::exception& ex) {
            Log::Error("Routine '" + r->name + "' failed while waiting: " + ex.what());
            Destroy(*r);
            continue;
        }
        (done ? due : polling_).push_back(e);
    }

    // Ids grow with each start, so routines due together resume in the order they were started,
    // whatever they were waiting for.
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.id < b.id; });
    for (auto& e : due)
        Resume(e.id, e.seq);
}

// Ends only waits that asked for it through pollBetweenFrames, and without Tick's frame check, so
// a wait may end in the frame it began. The result counts the waits found due, even if resuming
// one stops another.
std::size_t RoutineScheduler::ResumeBetweenFrames() {
    std::vector<Entry> due;
    for (auto& e : polling_) {
        RoutineRecord* r = Find(e.id);
        if (!r || r->waitSeq != e.seq || !r->pollBetweenFrames || r->running) continue;
        try {
            if (!r->poll || r->poll()) due.push_back(e);
        } catch (const std::exception&) {
            // Left for the frame's own poll, which reports and stops the routine.
        }
    }
    // Due entries leave the list before anything resumes, because a resumed routine may add new
    // waits to it.
    std::erase_if(polling_, [&](const Entry& e) {
        return std::any_of(due.begin(), due.end(),
                           [&](const Entry& d) { return d.id == e.id && d.seq == e.seq; });
    });
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.id < b.id; });
    for (auto& e : due)
        Resume(e.id, e.seq);
    return due.size();
}

void RoutineScheduler::TickEndOfFrame() {
    std::vector<Entry> pending;
    // A routine that waits for the end of frame again lands in the emptied list and so resumes at
    // the next call, not in this loop.
    pending.swap(endOfFrame_);
    std::sort(pending.begin(), pending.end(), [](auto& a, auto& b) { return a.id < b.id; });
    for (auto& e : pending)
        Resume(e.id, e.seq);
}

} // namespace engine
