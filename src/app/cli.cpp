// Command-line parsing with CLI11; every usage error ends with status 2. Each subcommand defines
// its own options beside its command.
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/history_command.h"
#include "app/par_command.h"
#include "app/pay_command.h"
#include "app/play.h"
#include "app/profile_command.h"
#include "app/replay_command.h"
#include "app/sim_command.h"

namespace velmora {

// Parses the whole command line first, then runs at most one command: the subcommand the parse
// chose, or play when none was named. Help and version requests return 0 and rejected arguments
// return 2, all before any command runs.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Velmora: a classic three-reel slot-machine game for virtual credits."};
  app.set_version_flag("--version", std::string("velmora ") + VELMORA_VERSION);
  app.require_subcommand(0, 1);

  PlayCommand play(app);
  // A callable rather than a value, because nothing has been parsed yet; it refers to play, which
  // must outlive the subcommands.
  const auto topDataDir = [&play] { return play.dataDir(); };
  std::unique_ptr<Subcommand> subcommands[] = {defineProfileCommand(app, topDataDir), definePayCommand(app),
                                               defineParCommand(app),        defineSimCommand(app),
                                               defineHistoryCommand(app, topDataDir), defineStatsCommand(app, topDataDir),
                                               defineReplayCommand(app, topDataDir)};

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << "velmora " << VELMORA_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // CLI11's help and version exceptions also derive from ParseError, so this handler must stay
    // last or they would end with status 2.
    err << "velmora: " << e.what() << "\nRun velmora --help for the options.\n";
    return 2;
  }

  // Checked ahead of the dispatch, so a failure here stops subcommands as well as play.
  if (!play.dataDirNamed(err)) return 2;
  for (auto& sub : subcommands)
    if (sub->chosen()) return sub->run(out, err);
  return play.run(out, err);
}

}  // namespace velmora
