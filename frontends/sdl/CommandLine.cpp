// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "frontends/sdl/XdgDirs.h"
#include "record/RegularFile.h"

namespace host {

namespace {

// A row of the table. `argument` names the value an option takes ("" for a switch, whose value
// is "yes", or in the config file yes or no); `apply` sets it, or says what is wrong with the
// value, after the option's name.
struct Option {
    // Serves both as the long option and as the config file's key. ParseArguments hands its data()
    // to getopt_long as a C string, so it must come from a literal that ends in a null.
    std::string_view name;
    // Zero when the option has only a long name; ByCode then tells it by its row number.
    char shortName;
    std::string_view argument;
    std::string_view help;
    // False makes ParseConfig treat the name as unknown, so help, window, record and replay work
    // on the command line only.
    bool inConfig;
    bool (*apply)(Invocation& into, std::string_view value, std::string& error);
};

// The whole text must be the number: "8x", "" and "+5" all fail, as from_chars takes no leading
// plus and `end` must reach the last character. On a false return `out` may already hold a number
// that parsed but lies outside the range, so a caller must not use it then.
bool Number(std::string_view text, int low, int high, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= low && out <= high;
}

std::string Quoted(std::string_view s) {
    std::string quoted(1, '\'');
    quoted.append(s);
    quoted.push_back('\'');
    return quoted;
}

// An empty recordTo or replayFrom means that the option was not given, so "--record=" has to be
// refused here or it would pass for no recording at all.
bool NamesAFile(std::string_view v, std::string& error) {
    if (!v.empty()) return true;
    error = "needs a file name, not an empty one";
    return false;
}

// The help and the list of ambiguous names follow the order of the rows. Rows may be moved freely:
// the codes of long-only options come from the row number, worked out the same way in
// ParseArguments and ByCode.
const Option Options[] = {
    {"help", 'h', "", "print this help and exit", false,
     [](Invocation& i, std::string_view, std::string&) { return i.help = true; }},
    {"version", 'V', "", "print the version and exit", false,
     [](Invocation& i, std::string_view, std::string&) { return i.version = true; }},
    {"fullscreen", 'f', "", "start in fullscreen (Alt+Enter toggles it)", true,
     [](Invocation& i, std::string_view v, std::string&) {
         i.settings.fullscreen = v == "yes";
         return true;
     }},
    {"window", 'w', "", "start in a window (the default)", false,
     [](Invocation& i, std::string_view, std::string&) {
         i.settings.fullscreen = false;
         return true;
     }},
    {"scale", 's', "N", "the window's scale, 1 to 8 (default: the largest that fits)", true,
     [](Invocation& i, std::string_view v, std::string& error) {
         // Parsed into a local first, so a refused value leaves the scale as it was.
         int n = 0;
         if (!Number(v, 1, MaxScale, n)) {
             // The 8 is spelled out here and in the help while the check uses MaxScale; a new
             // limit has to be changed in all three.
             error = "takes a whole number from 1 to 8, not " + Quoted(v);
             return false;
         }
         i.settings.scale = n;
         return true;
     }},
    {"sound", 0, "CARD", "adlib (the default: an FM card at 0x388), speaker (no card) or none",
     true,
     [](Invocation& i, std::string_view v, std::string& error) {
         if (v == "adlib")
             i.settings.sound = SoundCard::AdLib;
         else if (v == "speaker")
             i.settings.sound = SoundCard::Speaker;
         else if (v == "none")
             i.settings.sound = SoundCard::None;
         else {
             error = "takes adlib, speaker or none, not " + Quoted(v);
             return false;
         }
         return true;
     }},
    {"record", 0, "FILE", "write a recording of the game to FILE as it goes", false,
     [](Invocation& i, std::string_view v, std::string& error) {
         i.recordTo = v;
         return NamesAFile(v, error);
     }},
    {"replay", 0, "FILE", "play the game recorded in FILE (Esc ends it)", false,
     [](Invocation& i, std::string_view v, std::string& error) {
         i.replayFrom = v;
         return NamesAFile(v, error);
     }},
    {"volume", 0, "0-100", "the sound's volume in percent (default 100)", true,
     [](Invocation& i, std::string_view v, std::string& error) {
         if (!Number(v, 0, MaxVolume, i.settings.volume)) {
             error = "takes a whole number from 0 to 100, not " + Quoted(v);
             return false;
         }
         return true;
     }},
};

// Exact names only, for the config file; abbreviations are getopt_long's doing and work on the
// command line alone.
const Option* Find(std::string_view name) {
    for (const Option& o : Options)
        if (o.name == name) return &o;
    return nullptr;
}

// getopt_long's code for an option: its short name, or one past every character for those
// without.
constexpr int FirstLongOnlyCode = 256;

// Turns a code from getopt_long back into its row. Sound is row 5 and has no short name, so its
// code is 256 + 5 = 261, which no character can equal. Code 0 matches no row, and ParseArguments
// relies on that when optopt is 0.
const Option* ByCode(int code) {
    for (std::size_t i = 0; i < std::size(Options); ++i) {
        const Option& o = Options[i];
        if (o.shortName ? o.shortName == code : FirstLongOnlyCode + static_cast<int>(i) == code)
            return &o;
    }
    return nullptr;
}

// What is wrong with a long option getopt_long did not take: no option begins so, or several do.
std::string UnknownLong(std::string_view arg) {
    std::string_view name = arg.substr(0, arg.find('='));
    // Drops the two dashes; the min keeps substr within range for a shorter word.
    std::string_view typed = name.substr(std::min<std::size_t>(2, name.size()));
    std::string candidates;
    int count = 0;
    for (const Option& o : Options)
        if (o.name.starts_with(typed)) {
            candidates += (count++ ? ", --" : "--") + std::string(o.name);
        }
    // With "--s=3" the typed part is "s", which fits scale and sound, so the message lists
    // "--scale, --sound". An empty typed part, as in "--=3", begins every name and is called
    // unknown instead.
    if (count > 1 && !typed.empty())
        return "ambiguous option " + Quoted(name) + " (" + candidates + ")";
    return "unknown option " + Quoted(name);
}

// The carriage return counts as space so that a file with Windows line ends reads the same. Text
// of nothing but space gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* space = " \t\r";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

// Options take effect in the order given, so the last of a repeated or opposed pair wins: "-fw"
// starts in a window. On failure the options before the wrong one have already been applied to
// `into`.
bool ParseArguments(const std::vector<std::string_view>& args, Invocation& into,
                    std::string& error) {
    // getopt_long's own forms: bundled short options (-fs2), --name=value, abbreviations of a
    // long name that fit one option only, and -- before what is no option.
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a missing value is told apart from an unknown option
    for (std::size_t i = 0; i < std::size(Options); ++i) {
        const Option& o = Options[i];
        int code = o.shortName ? o.shortName : FirstLongOnlyCode + static_cast<int>(i);
        longOptions.push_back(
            {o.name.data(), o.argument.empty() ? no_argument : required_argument, nullptr, code});
        // A colon after a letter tells getopt_long that the option takes a value; the table as it
        // stands gives ":hVfws:".
        if (o.shortName) {
            shortOptions.push_back(o.shortName);
            if (!o.argument.empty()) shortOptions.push_back(':');
        }
    }
    // getopt_long finds the end of the table by this row of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    // getopt_long starts reading at the second word, so a program name has to fill the first.
    std::vector<std::string> words{std::string(ProgramName)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must not grow or change from here on: optarg and the
    // messages read from it too.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    optind = 0;  // a fresh scan, also for a second call
    opterr = 0;  // the messages are ours, one line each
    for (;;) {
        int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        // On an error optopt holds the code of the option at fault, or 0 when a long name was
        // unknown or ambiguous.
        const Option* option = ByCode(code == '?' || code == ':' ? optopt : code);
        if (code == '?' || code == ':') {
            // A known option at fault either lacks its value ("--scale" at the end gives "--scale
            // needs a value (N)") or was given one it does not take ("--help=x").
            if (option)
                error = "--" + std::string(option->name) +
                        (option->argument.empty()
                             ? " takes no value"
                             : " needs a value (" + std::string(option->argument) + ")");
            else if (optopt)
                error = "unknown option " + Quoted(std::string("-") + static_cast<char>(optopt));
            else
                error = UnknownLong(argv[optind - 1]);
            return false;
        }
        // A switch leaves optarg unset, so it gets the same "yes" that the config file would give
        // it.
        std::string_view value = option->argument.empty() ? "yes" : optarg;
        if (!option->apply(into, value, error)) {
            // The row's message begins after the name, so "--scale 9" reads "--scale takes a whole
            // number from 1 to 8, not '9'".
            error.insert(0, "--" + std::string(option->name) + " ");
            return false;
        }
    }
    // getopt_long normally moves words that are no options to the end, so optind stops at the
    // first of them even if options followed it.
    if (optind < argc) {
        error = "unexpected argument " + Quoted(argv[optind]) + " (the game takes none)";
        return false;
    }
    return true;
}

// Reads line by line into a copy and stores it only at the end, so one wrong line discards the
// whole file. A name given twice keeps its last value.
bool ParseConfig(std::string_view text, HostSettings& into, std::string& error,
                 std::vector<std::string>* skipped) {
    // The rows' apply functions want an Invocation; only its settings are used, as no row allowed
    // in the file touches the other fields.
    Invocation read;
    read.settings = into;
    std::vector<std::string> unknown;  // told only when the file counts
    // Notepad begins a UTF-8 file with a byte-order mark.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    int number = 0;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank and comment lines are passed over, so the messages give the line an
        // editor shows.
        ++number;
        // A # starts a comment wherever it stands, so no value can contain one. Without one, find
        // gives npos and substr keeps the whole line.
        std::string_view content = Trim(std::string_view(line).substr(0, line.find('#')));
        if (content.empty()) continue;
        auto where = "line " + std::to_string(number) + ": ";
        auto eq = content.find('=');
        if (eq == std::string_view::npos) {
            error = where + "expected name = value";
            return false;
        }
        std::string_view name = Trim(content.substr(0, eq));
        std::string_view value = Trim(content.substr(eq + 1));
        // There are three outcomes: empty when the name is no remapping and the table is to be
        // tried, true when it was taken, false when its value is wrong and `error` says why.
        if (auto remapped = ReadRemapping(name, value, read.settings.remapping, error)) {
            if (*remapped) continue;
            error.insert(0, where);
            return false;
        }
        const Option* option = Find(name);
        if (!option || !option->inConfig) {
            // A later version's setting, or a mistyped one: the rest of the file still counts.
            unknown.push_back(where + "unknown setting " + Quoted(name) + ", skipped");
            continue;
        }
        if (option->argument.empty()) {
            // The fullscreen row compares with "yes" alone, so true and false have to be
            // translated before it is called.
            if (value == "true") value = "yes";
            if (value == "false") value = "no";
            if (value != "yes" && value != "no") {
                error = where + std::string(name) + " takes yes or no, not " + Quoted(value);
                return false;
            }
        }
        if (!option->apply(read, value, error)) {
            error.insert(0, where + std::string(name) + " ");
            return false;
        }
    }
    into = read.settings;
    if (skipped) skipped->insert(skipped->end(), unknown.begin(), unknown.end());
    return true;
}

// An empty result means there is no settings folder, and ReadInvocation then looks for no file.
// The path is only put together here; nothing checks that it exists.
std::string ConfigPath() {
    std::string base = ConfigHome();
    if (base.empty()) return "";
    return base + "/vorngame/" + ConfigFileName;
}

// Where the help says the config file is.
#if defined(_WIN32)
constexpr char ConfigPlace[] = "%APPDATA%\\vorngame\\vorngame.conf\n";
#else
constexpr char ConfigPlace[] =
    "$XDG_CONFIG_HOME/vorngame/vorngame.conf (default ~/.config/vorngame/vorngame.conf)\n";
#endif

// The option list is built from the table, so a new row shows up by itself.
std::string HelpText() {
    std::string text = std::string("Usage: ") + CommandName +
                       " [OPTION]...\n"
                       "THE VORNAKEL, an arcade shooting game on a DOS PC of its own.\n\n"
                       "Options:\n";
    for (const Option& o : Options) {
        std::string left = "  ";
        if (o.shortName) {
            left.push_back('-');
            left.push_back(o.shortName);
            left += ", ";
        } else {
            left += "    ";
        }
        left += "--";
        left += o.name;
        if (!o.argument.empty()) {
            left += ' ';
            left += o.argument;
        }
        // Pads the left column so the descriptions line up: "  -s, --scale N" has 15 characters
        // and gets 9 spaces, plus the one added below. A longer left part is not cut and still has
        // that one space after it.
        if (left.size() < 24) left.resize(24, ' ');
        text += left;
        text += ' ';
        text += o.help;
        text += '\n';
    }
    // This part is written by hand: a new row with inConfig set must also be named in the sentence
    // on settings.
    text +=
        "\nKeys: arrows (or keypad 4 and 6) move the cannon, space fires, Esc quits.\n"
        "Keys the PC never sees:\n"
        "  Pause          stop the PC (time, sound, drawing); Pause again resumes\n"
        "  F12            save the screen as a PNG in the pictures folder\n"
        "  Alt+Enter      toggle fullscreen\n"
        "A gamepad works too: D-pad or left stick for the arrows, A fires, Start or Back for Esc.\n"
        "\nSettings fullscreen, scale, sound and volume can be kept in\n";
    text += ConfigPlace;
    text +=
        "as lines like \"scale = 2\"; the command line wins. Lines like \"key.left = a, Left\"\n"
        "or \"pad.fire = a, x\" give the game's keys (key.left, key.right, key.fire, key.quit,\n"
        "pad.* the same) to other keys or buttons (man vorngame: REMAPPING).\n";
    return text;
}

std::string VersionText() {
    return std::string(CommandName) + " " + VORN_VERSION +
           "\nLicence GPL-2.0-or-later: you may change and share it; there is no warranty.\n";
}

// True means the game is to start, and `exitCode` is then left alone. False means the program is
// to end with `exitCode`. Problems in the config file never end it; they are only reported.
bool ReadInvocation(int argc, char** argv, Invocation& into, int& exitCode) {
    std::string path = ConfigPath();
    if (!path.empty()) {
        FileText file = ReadRegularFile(path, MaxConfigBytes);
        std::string error;
        std::vector<std::string> skipped;
        // Any outcome other than Refused or Read passes without a word, and the settings keep
        // their defaults.
        if (file.outcome == FileText::Outcome::Refused)
            std::fprintf(stderr, "%s: %s: %s; the file is ignored\n", ProgramName, path.c_str(),
                         file.why.c_str());
        else if (file.outcome == FileText::Outcome::Read &&
                 !ParseConfig(file.text, into.settings, error, &skipped))
            std::fprintf(stderr, "%s: %s: %s; the file is ignored\n", ProgramName, path.c_str(),
                         error.c_str());
        // Empty when the file was ignored, as ParseConfig fills it only on success.
        for (const std::string& line : skipped)
            std::fprintf(stderr, "%s: %s: %s\n", ProgramName, path.c_str(), line.c_str());
    }
    // Parsed after the file and into the same settings, which is what lets the command line win.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    if (!ParseArguments(args, into, error)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", ProgramName, error.c_str(), CommandName);
        exitCode = 2;
        return false;
    }
    // Checked before help and version, so this pair ends with code 2 even beside --help.
    if (!into.recordTo.empty() && !into.replayFrom.empty()) {
        std::fprintf(stderr, "%s: --record and --replay cannot be used together\n", ProgramName);
        exitCode = 2;
        return false;
    }
    if (into.help || into.version) {
        // Into a full disk or a closed output it did not reach anyone.
        bool written = std::fputs((into.help ? HelpText() : VersionText()).c_str(), stdout) >= 0;
        // The text may sit in stdout's buffer until now, so a full disk can show only at the
        // flush. The flush stands first in the condition so that it runs even when fputs failed.
        written = std::fflush(stdout) == 0 && written;
        if (!written)
            std::fprintf(stderr, "%s: the %s could not be written: %s\n", ProgramName,
                         into.help ? "help" : "version", std::strerror(errno));
        // Code 1 is kept for text that could not be written. When both were asked for, help is
        // printed and version is not.
        exitCode = written ? 0 : 1;
        return false;
    }
    return true;
}

}  // namespace host
