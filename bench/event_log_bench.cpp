// One event through the log of a dedicated server: redaction of a typical context, the sorted JSON line, the
// size check and the open-append-close of its category file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/bench_user_dir.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/server_ops/v45_production.h"

namespace {

using engine::Variant;

void BM_LogEvent(benchmark::State& st) {
    BenchUserDir dir{"event-log"};
    engine::SceneTreeOptions options;
    options.user_args = {"--server"};
    engine::SceneTree tree(std::move(options));
    auto* production = tree.add_autoload(std::make_unique<V45Production>());
    const Variant context{{"peer", 17},
                          {"player_id", "QN-4F2A-91C3"},
                          {"stage", "ticket_sent"},
                          {"token", "never written"},
                          {"detail", "answer Bearer abc.def.ghi after 212 ms"},
                          {"fields", Variant::array({"credential", "nonce", "server_id"})}};
    const auto file = engine::user_path("server.log");
    production->log_event("auth_stage", context);
    st.counters["line_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    // The file rotates every 4 MiB during a long run, as it would on a server.
    for (auto _ : st) {
        production->log_event("auth_stage", context);
    }
}
BENCHMARK(BM_LogEvent)->Unit(benchmark::kMicrosecond);

} // namespace
