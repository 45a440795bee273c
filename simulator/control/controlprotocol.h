#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The line protocol between simctl and the simulated library inside a
// running meterview. The client sends one command line, ended by '\n', of at
// most MaxCommandLine bytes of printable ASCII:
//
//   status | unplug [ID] | plug | store [ID] | fail NAME STATUS [COUNT] | clear
//
// The library answers with lines of its own and closes the connection:
// "out TEXT" lines for the user, then "ok" or "error TEXT". Both ends parse
// commands here, so a bad command is refused before it reaches the program,
// and the program refuses one that did not come through simctl.
namespace simctl {

constexpr std::size_t MaxCommandLine = 256;

struct Command
{
    enum Kind { Status, Unplug, Plug, Store, Fail, Clear };
    Kind kind = Status;
    int bridgeId = -1;      // unplug, store: -1 is the first listed bridge
    std::string entryPoint; // fail: the full HidUart_* name
    std::int32_t status = 0;
    int count = -1; // fail: -1 until cleared
};

struct ParsedCommand
{
    std::optional<Command> command;
    std::string error; // when there is no command: one line for the user
};

ParsedCommand parseCommand(std::string_view line);
// The command of simctl's arguments, each taken as one word: an empty
// argument, or one holding a blank, is refused rather than dropped or split.
ParsedCommand parseArguments(const std::vector<std::string_view> &args);
// The line that carries the arguments to the program.
std::string commandLine(const std::vector<std::string_view> &args);

// The commands, one per line, for the usage text.
const char *commandList();

struct ReplyLine
{
    enum Kind { Out, Ok, Error, Garbled };
    Kind kind = Garbled;
    std::string text;
};

ReplyLine parseReplyLine(std::string_view line);
std::string outLine(std::string_view text);
std::string okLine();
std::string errorLine(std::string_view text);

} // namespace simctl
