#include "controlprotocol.h"

#include <hiduartapi.h>

#include <charconv>
#include <limits>
#include <vector>

namespace simctl {

namespace {

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A whole decimal number, or hexadecimal after 0x, within 0 ... max.
std::optional<std::int64_t> number(std::string_view text, std::int64_t max)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0
        || value > max)
        return std::nullopt;
    return value;
}

std::optional<std::string> entryPoint(std::string_view name)
{
    const std::string full = name.substr(0, 8) == "HidUart_" ? std::string(name)
                                                               : "HidUart_" + std::string(name);
    for (const char *entry : HidUart::entryNames) {
        if (full == entry)
            return full;
    }
    return std::nullopt;
}

ParsedCommand failure(std::string text)
{
    return ParsedCommand{std::nullopt, std::move(text)};
}

std::string usageOf(std::string_view name)
{
    std::string_view list = commandList();
    while (!list.empty()) {
        const std::string_view entry = list.substr(0, list.find('\n'));
        if (entry.substr(0, entry.find(' ')) == name)
            return "usage: simctl " + std::string(entry);
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
    }
    return "usage: simctl " + std::string(name);
}

ParsedCommand wrongCount(std::string_view name)
{
    return failure(usageOf(name));
}

// An argument that is not what the command takes: what is wrong, then the
// command's usage, on one line.
ParsedCommand malformed(std::string_view name, const std::string &reason)
{
    return failure(reason + "; " + usageOf(name));
}

// unplug and store take an optional bridge id.
ParsedCommand withBridge(Command::Kind kind, const std::vector<std::string_view> &args)
{
    if (args.size() > 2)
        return wrongCount(args[0]);
    Command command;
    command.kind = kind;
    if (args.size() == 2) {
        const auto id = number(args[1], std::numeric_limits<std::int32_t>::max());
        if (!id)
            return malformed(args[0], "a bridge id is a number from 0 up, not '" + std::string(args[1]) + "'");
        command.bridgeId = int(*id);
    }
    return ParsedCommand{command, {}};
}

ParsedCommand fail(const std::vector<std::string_view> &args)
{
    if (args.size() < 3 || args.size() > 4)
        return wrongCount(args[0]);
    Command command;
    command.kind = Command::Fail;
    const auto name = entryPoint(args[1]);
    if (!name)
        return malformed(args[0], "'" + std::string(args[1])
                                      + "' is not an entry point of the vendor library (for example HidUart_Read)");
    command.entryPoint = *name;
    const auto status = number(args[2], 0xFF);
    if (!status || *status == 0)
        return malformed(args[0], "a failure status is a vendor status from 0x01 to 0xFF, not '"
                                      + std::string(args[2]) + "'");
    command.status = std::int32_t(*status);
    if (args.size() == 4) {
        const auto count = number(args[3], std::numeric_limits<std::int32_t>::max());
        if (!count || *count == 0)
            return malformed(args[0], "a call count is a number from 1 up, not '" + std::string(args[3]) + "'");
        command.count = int(*count);
    }
    return ParsedCommand{command, {}};
}

ParsedCommand bare(Command::Kind kind, const std::vector<std::string_view> &args)
{
    if (args.size() != 1)
        return wrongCount(args[0]);
    Command command;
    command.kind = kind;
    return ParsedCommand{command, {}};
}

std::optional<std::string> lineError(std::string_view line)
{
    if (line.size() > MaxCommandLine)
        return "a command is at most " + std::to_string(MaxCommandLine) + " bytes long";
    for (const char c : line) {
        if (c < 0x20 || c > 0x7E)
            return std::string("a command is printable ASCII text only");
    }
    return std::nullopt;
}

ParsedCommand parseWords(const std::vector<std::string_view> &args)
{
    if (args.empty())
        return failure("no command given");
    const std::string_view name = args[0];
    if (name == "status")
        return bare(Command::Status, args);
    if (name == "plug")
        return bare(Command::Plug, args);
    if (name == "clear")
        return bare(Command::Clear, args);
    if (name == "unplug")
        return withBridge(Command::Unplug, args);
    if (name == "store")
        return withBridge(Command::Store, args);
    if (name == "fail")
        return fail(args);
    const std::string shown = name.size() > 32 ? std::string(name.substr(0, 32)) + "..." : std::string(name);
    return failure("unknown command '" + shown
                   + "' (commands: status, unplug, plug, store, fail, clear)");
}

} // namespace

const char *commandList()
{
    return "status\n"
           "unplug [ID]\n"
           "plug\n"
           "store [ID]\n"
           "fail NAME STATUS [COUNT]\n"
           "clear\n";
}

ParsedCommand parseCommand(std::string_view line)
{
    if (const std::optional<std::string> error = lineError(line))
        return failure(*error);
    return parseWords(words(line));
}

ParsedCommand parseArguments(const std::vector<std::string_view> &args)
{
    if (const std::optional<std::string> error = lineError(commandLine(args)))
        return failure(*error);
    return parseWords(args);
}

std::string commandLine(const std::vector<std::string_view> &args)
{
    std::string line;
    for (const std::string_view arg : args)
        line += (line.empty() ? "" : " ") + std::string(arg);
    return line;
}

ReplyLine parseReplyLine(std::string_view line)
{
    if (line == "ok")
        return ReplyLine{ReplyLine::Ok, {}};
    if (line.substr(0, 4) == "out ")
        return ReplyLine{ReplyLine::Out, std::string(line.substr(4))};
    if (line.substr(0, 6) == "error ")
        return ReplyLine{ReplyLine::Error, std::string(line.substr(6))};
    return ReplyLine{ReplyLine::Garbled, std::string(line)};
}

namespace {

// One line on the wire whatever the text holds.
std::string line(std::string_view tag, std::string_view text)
{
    std::string out(tag);
    for (const char c : text)
        out += c == '\n' || c == '\r' ? ' ' : c;
    return out + "\n";
}

} // namespace

std::string outLine(std::string_view text)
{
    return line("out ", text);
}

std::string okLine()
{
    return "ok\n";
}

std::string errorLine(std::string_view text)
{
    return line("error ", text);
}

} // namespace simctl
