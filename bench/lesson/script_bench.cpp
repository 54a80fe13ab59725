// The interpreter's cost per frame in the worst case a lesson can pose: a 64 KB script whose
// labels all stand at its end, ten phase runs and well over a thousand statements per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "lesson/script/script_manager.h"
#include "tests/lesson/script/null_host.h"

namespace {

using namespace Gumo::Script;

std::string WorstCaseScript() {
  std::string text;
  while (text.size() < 64 * 1024) text += "DbgPrint SetExamNum 12345 RegisterChainCount 678\n";
  // "main" waits for good; each landing counts to 33 in a loop (about 130 statements).
  text += ":main int frames 0 wait 0 return\n";
  text += ":phase_landing int i 0 while add i i 1 int c GetChainCount if i = 33 break endif loop return\n";
  return text;
}

void BM_ScriptFrame(benchmark::State& state) {
  gumo::TaskManager::Init();
  Gumo::Script::Testing::NullScriptHost host;  // the cost measured is the interpreter's
  {
    TScriptManager manager(nullptr, "bench.pss", WorstCaseScript(), host.Host());
    manager.Run(0);
    for (auto _ : state) {
      for (int i = 0; i < 10; ++i) manager.Run(4);
      gumo::TaskManager::Execute();
    }
    if (manager.HasFailed()) state.SkipWithError(manager.GetError().c_str());
  }
  gumo::TaskManager::Term();
}
BENCHMARK(BM_ScriptFrame);

}  // namespace
