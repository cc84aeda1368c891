// HTTP requests through AsyncHttpRequest and its per-frame dispatch, against
// a loopback server.
//
//   BM_Gets1000In16        1,000 small GETs, 16 in flight, a frame stepped whenever the
//                          main thread looks: requests per second, and the main thread's
//                          time per frame (the whole engine step, dispatch included)
//   BM_DispatchOf16Results one frame that hands 16 finished requests to their callbacks
//                          (target: under 0.2 ms)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "net/AsyncHttpRequest.h"
#include "support/LoopbackServer.h"

namespace {

using namespace kubrin;
using SteadyClock = std::chrono::steady_clock;

// Starts a GET and returns its handle. The callback holds a reference to the caller's counter, so
// that counter has to outlive the request. Failures are counted as well as successes; otherwise a
// loop that waits for a set number of finished requests would never end.
std::shared_ptr<AsyncHttpRequest> Get(const std::string& url, int& finished) {
    auto request = AsyncHttpRequest::Builder(url)
                       .SetMethod(AsyncHttpRequest::GET)
                       .AddCallback([&finished](const RequestResult& r) {
                           ++finished;
                           if (!r.IsSuccess()) std::fprintf(stderr, "request failed: %d\n", r.statusCode);
                       })
                       .Build();
    request->Start();
    return request;
}

void BM_Gets1000In16(benchmark::State& state) {
    Log::SetEnabled(false);
    test::LoopbackServer server(true);
    server.Reply("/small", 200, "{\"ok\":1}", "application/json");
    const std::string url = server.Url("/small");
    Engine engine;
    double frameSeconds = 0.0, worstFrame = 0.0;
    int64_t frames = 0, requests = 0;
    for (auto _ : state) {
        int started = 0, finished = 0;
        while (finished < 1000) {
            // Tops the window up to 16 in flight: with 20 started and 6 finished, 14 are in flight
            // and two more start. The first condition stops new requests at 1,000 while the last
            // ones drain.
            while (started < 1000 && started - finished < 16) {
                Get(url, finished);
                ++started;
            }
            const auto t0 = SteadyClock::now();
            engine.Step(1.0f / 60.0f);
            // Taken before the sleep below, so the frame counters hold the engine step alone.
            const double spent = std::chrono::duration<double>(SteadyClock::now() - t0).count();
            frameSeconds += spent;
            worstFrame = std::max(worstFrame, spent);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        requests += 1000;
    }
    state.SetItemsProcessed(requests);
    state.counters["requests_per_s"] = benchmark::Counter(double(requests), benchmark::Counter::kIsRate);
    state.counters["frame_us_mean"] = frames ? frameSeconds / double(frames) * 1e6 : 0.0;
    state.counters["frame_us_worst"] = worstFrame * 1e6;
    Log::SetEnabled(true);
}
// The main thread sleeps between frames, so its CPU time would miss most of the wait; wall time
// covers it.
BENCHMARK(BM_Gets1000In16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DispatchOf16Results(benchmark::State& state) {
    Log::SetEnabled(false);
    test::LoopbackServer server(true);
    server.Reply("/small", 200, "{\"ok\":1}", "application/json");
    const std::string url = server.Url("/small");
    Engine engine;
    engine.Step(1.0f / 60.0f);   // the dispatcher exists before the first timed frame
    for (auto _ : state) {
        int finished = 0;
        std::vector<std::shared_ptr<AsyncHttpRequest>> batch;
        for (int i = 0; i < 16; ++i) batch.push_back(Get(url, finished));
        // Waits without stepping the engine, so the finished requests stay undelivered until the
        // timed step.
        for (const auto& r : batch)
            while (!r->IsDone()) std::this_thread::yield();
        const auto t0 = SteadyClock::now();
        engine.Step(1.0f / 60.0f);
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - t0).count());
        // With fewer than 16 callbacks run, the measured step did only part of the work and its
        // time would look too good.
        if (finished != 16) state.SkipWithError("not every request was dispatched in the frame");
    }
    Log::SetEnabled(true);
}
// Only the step is reported as time. The iteration count is fixed because the library would
// otherwise choose it from that tiny time and run far more untimed request batches.
BENCHMARK(BM_DispatchOf16Results)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
