// SPDX-License-Identifier: GPL-2.0-or-later
// Replays a recording on the simulated PC and writes, into FOLDER, frames frame-000000.png...
// at FPS a second (10 unless given, 0 for none) from MS to MS (the whole game unless given),
// the single pictures asked for, the sound of the whole game as game.wav, and with --video one
// video of the frames and the sound made by ffmpeg (an .mp4, or what ffmpeg makes of the name).
#include "frontends/render/RenderRecording.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "frontends/sim/ReplaySession.h"
#include "game/Vorngame.h"
#include "record/Recording.h"
#include "render/picture/ScreenPng.h"
#include "render/sound/OfflineRender.h"
#include "render/sound/WavWriter.h"

// POSIX has the program declare this itself; Run hands it on so that the child gets the same
// environment.
extern char** environ;

namespace {

// Used both to name the frames and as ffmpeg's input pattern, so the numbering must run without
// gaps from 0.
constexpr char FramePattern[] = "frame-%06d.png";
constexpr char SoundFile[] = "game.wav";

// The whole text must be a number of 0 or more: "12.5" gives 12500 microseconds, while "", "-1"
// and "12ms" fail and leave `out` as it was. Any fraction of a microsecond is cut off.
bool Millis(const std::string& text, Micros& out) {
    char* end = nullptr;
    double ms = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end || ms < 0) return false;
    out = static_cast<Micros>(ms * MicrosPerMilli);
    return true;
}

// Runs a program found on PATH with exactly these arguments, no shell between; its exit status,
// or -1 when it could not be started.
int Run(const std::vector<std::string>& args) {
    // The pointers lead into the strings of `args`, which must outlive the call, and a null
    // pointer ends the list. The cast is there because posix_spawnp takes pointers to non-const
    // characters.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so that case waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line about how a game ended, used for both the recorded and the replayed end so that the two
// can be compared by eye.
std::string Describe(const RecordedEnd& e) {
    char line[160];
    if (e.how == EndKind::Cut) {  // what its last mark keeps
        std::snprintf(line, sizeof line, "cut off at %.3f s, screen %08llx, sound %08llx",
                      static_cast<double>(e.time) / MicrosPerSecond,
                      static_cast<unsigned long long>(e.screen),
                      static_cast<unsigned long long>(e.sound));
        return line;
    }
    std::snprintf(
        line, sizeof line, "%s %d at %.3f s, screen %016llx, %llu sound events %016llx",
        e.how == EndKind::Halt ? "halt" : "host", e.code,
        static_cast<double>(e.time) / MicrosPerSecond, static_cast<unsigned long long>(e.screen),
        static_cast<unsigned long long>(e.sounds), static_cast<unsigned long long>(e.sound));
    return line;
}

}  // namespace

// Options and names may come in any order: names are gathered on the way and counted only at the
// end. Each wrong argument sets `error` and stops the reading at once.
std::optional<RenderRequest> ReadRenderArguments(const std::vector<std::string_view>& args,
                                                 std::string& error) {
    RenderRequest r;
    std::vector<std::string> names;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a(args[i]);
        // A lone "-" counts as a name, and after "--" everything does, even what begins with '-'.
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            names.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // "--rate=25" is split into the option "--rate" and the value "25". The flag is kept apart
        // from the value so that "--video=" counts as given, though empty, and does not swallow
        // the next argument.
        if (auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a.resize(eq);
            inlineValue = true;
        }
        // Takes the value after '=' or else the next argument, moving the loop's own `i` past it.
        // The value may itself begin with '-'.
        auto take = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                return true;
            }
            if (i + 1 == args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            r.help = true;
        } else if (a == "--version" || a == "-V") {
            r.version = true;
        } else if (a == "--rate") {
            if (!take(v)) return std::nullopt;
            char* end = nullptr;
            r.rate = std::strtod(v.c_str(), &end);
            // Empty text needs its own test: strtod would stop at its end and leave 0, which looks
            // like a valid rate.
            if (v.empty() || *end || r.rate < 0) {
                error = "--rate takes frames a second, 0 or more, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--from" || a == "--to") {
            Micros at = 0;
            if (!take(v)) return std::nullopt;
            if (!Millis(v, at)) {
                error = a + " takes milliseconds, not '" + v + "'";
                return std::nullopt;
            }
            (a == "--from" ? r.from : r.to.emplace()) = at;
        } else if (a == "--frame") {
            Micros at = 0;
            std::string file;
            // The time goes through take, so "--frame=500 a.png" works like "--frame 500 a.png".
            // The last test runs after take has moved `i`, and so asks whether a file name still
            // follows.
            if (!take(v) || !Millis(v, at) || i + 1 == args.size()) {
                error = "--frame takes milliseconds and a file name";
                return std::nullopt;
            }
            r.pictures.emplace_back(at, std::string(args[++i]));
        } else if (a == "--video") {
            if (!take(r.video)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Comes before the names are counted, so that --help or --version works without a recording
    // and a folder.
    if (r.help || r.version) return r;
    if (names.size() != 2) {
        error = names.size() < 2 ? "a recording and a folder are needed"
                                 : "unexpected argument '" + names[2] + "'";
        return std::nullopt;
    }
    r.recording = names[0];
    r.folder = names[1];
    return r;
}

std::string RenderHelp(const char* program) {
    return std::string("Usage: ") + program +
           " [OPTION]... RECORDING FOLDER\n"
           "Replays a game recorded by vorngame --record on the simulated PC and writes into\n"
           "FOLDER its frames (frame-000000.png ...), its sound (game.wav) and a video.\n\n"
           "      --rate FPS        frames a second, 0 for none (default 10)\n"
           "      --from MS         the first frame's time (default the start)\n"
           "      --to MS           the last frame's time at most (default the end)\n"
           "      --frame MS FILE   one picture more, at that time, as FOLDER/FILE\n"
           "      --video FILE      a video of the frames and the sound, made by ffmpeg\n"
           "  -h, --help            print this help and exit\n"
           "  -V, --version         print the version and exit\n\n"
           "Exit status: 0 when the replay ended as recorded, 1 when it did not or a file\n"
           "could not be written, 2 for a bad command line or recording.\n";
}

// Replays the game twice, first for its end and its sound, then for the pictures, and makes the
// video last from the files written. A file that cannot be written is reported and counted, and
// the work goes on.
int RenderRecording(const RenderRequest& r, const char* program) {
    const RenderRequest* request = &r;
    std::string error;
    auto recording = LoadRecording(request->recording, error);
    if (!recording) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    std::filesystem::path folder = request->folder;
    std::filesystem::create_directories(folder);

    // Every picture to take, in time order: the frames at the rate, then the single ones.
    struct Shot {
        Micros at;
        std::string path;
        bool quick;
    };
    std::vector<Shot> shots;
    // Frames stop at the recorded end even when a later time is asked for.
    const Micros to = std::min(request->to.value_or(recording->end.time), recording->end.time);
    if (request->rate > 0) {
        const double period = MicrosPerSecond / request->rate;
        for (int n = 0;; ++n) {
            // Each time is worked out from `n` rather than by adding up rounded periods, which
            // would drift: at 30 a second frame 3 falls at 100000 microseconds, not at 3 times
            // 33333.
            Micros at = request->from + static_cast<Micros>(n * period);
            // A frame exactly at `to` is still taken, so one second at 10 a second gives 11
            // frames. A start after `to` gives none.
            if (at > to) break;
            char name[32];
            std::snprintf(name, sizeof name, FramePattern, n);
            shots.push_back({at, (folder / name).string(), true});
        }
    }
    for (const auto& [at, file] : request->pictures)
        shots.push_back({at, (folder / file).string(), false});
    // The pictures are taken in a single forward run, so their times must not go back. The sort is
    // stable, which keeps a frame ahead of a single picture at the same time.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Shot& a, const Shot& b) { return a.at < b.at; });

    // A replay costs milliseconds: one for the sound, rendered meanwhile on a thread of its own,
    // and one for the pictures (one at a time: the game's globals are the program's).
    RecordedEnd seen;
    std::vector<SoundEvent> sounds;
    {
        // The block ends this replay before the second one begins, since both work on the same
        // globals. What is needed later is copied out first.
        ReplaySession replay(*recording, VorngameProgram);
        seen = replay.RunToEnd();
        sounds = replay.Sim().Sounds();
    }
    std::string wav = (folder / SoundFile).string();
    // The thread reads `wav`, `sounds` and `seen` by reference, so none of them may change or go
    // away before sound.get() below.
    auto sound = std::async(std::launch::async, [&] {
        return WriteWav(wav, RenderOffline(sounds, seen.time), OfflineSampleRate);
    });
    int failures = 0;
    {
        ReplaySession replay(*recording, VorngameProgram);
        const Framebuffer& screen = replay.Sim().Pc().Screen();
        // Empty at first and so unequal to any generation, which makes the first frame a written
        // one.
        std::optional<std::uint64_t> lastGeneration;
        std::string lastQuick;
        for (const Shot& s : shots) {
            replay.Sim().RunUntil(s.at);
            // A frame like the one before is that file again.
            std::error_code copied;
            // Frames with generations 7, 7 and 8 are written, copied and written. Only quick
            // frames serve as the source, so a single picture in between does not disturb the
            // chain.
            if (s.quick && lastGeneration == screen.Generation())
                std::filesystem::copy_file(
                    lastQuick, s.path, std::filesystem::copy_options::overwrite_existing, copied);
            // Single pictures are written every time, frames only when the screen has changed or
            // the copy failed. Where no copy was tried, `copied` holds no error.
            if ((!s.quick || lastGeneration != screen.Generation() || copied) &&
                !WriteScreenPng(screen, s.path, s.quick)) {
                std::fprintf(stderr, "%s: %s: cannot be written\n", program, s.path.c_str());
                ++failures;
            }
            if (s.quick) {
                lastGeneration = screen.Generation();
                lastQuick = s.path;
            }
        }
    }
    // Waits for the thread to finish, which must happen before ffmpeg is given the sound file.
    if (!sound.get()) {
        std::fprintf(stderr, "%s: %s: cannot be written\n", program, wav.c_str());
        ++failures;
    }
    // The video is built from the numbered frames, so a rate of 0 leaves nothing to make it from.
    if (!request->video.empty() && request->rate > 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", request->rate);
        char from[32];
        // The sound file covers the whole game while the frames begin at `from`, so the sound must
        // be entered at that point: 2500000 microseconds become "2.500000".
        std::snprintf(from, sizeof from, "%.6f",
                      static_cast<double>(request->from) / MicrosPerSecond);
        bool mp4 = request->video.ends_with(".mp4");
        // Every name absolute, so that none is read as an option or a protocol (a name that
        // begins with '-', or holds a ':').
        auto absolute = [](const std::string& path) {
            return std::filesystem::absolute(path).lexically_normal().string();
        };
        // The order matters, as ffmpeg applies options to the next file named: the rate belongs to
        // the frames, -ss to the sound and the rest to the output. -nostdin keeps it from reading
        // the terminal, -y lets it overwrite, and -shortest ends the video with the shorter of
        // picture and sound.
        std::vector<std::string> command = {
            "ffmpeg",      "-nostdin",  "-loglevel",
            "error",       "-y",        "-framerate",
            rate,          "-i",        absolute((folder / FramePattern).string()),
            "-ss",         from,        "-i",
            absolute(wav), "-shortest", "-pix_fmt",
            "yuv420p"};
        // For other names ffmpeg picks the encoders itself from the file's extension.
        if (mp4)
            command.insert(command.end(),
                           {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
        // The output goes last, after all its options. A relative name is taken from the current
        // directory, not from `folder` as the single pictures are.
        command.push_back(absolute(request->video));
        int status = Run(command);
        if (status != 0) {
            std::fprintf(stderr, "%s: %s: %s\n", program, request->video.c_str(),
                         status < 0 ? "ffmpeg could not be started (is ffmpeg installed?)"
                                    : "ffmpeg could not make it");
            ++failures;
        }
    }
    // Compares the end reached by the first replay, the one made for the sound, with the recorded
    // one.
    bool same = seen == recording->end;
    std::printf("recorded: %s\nreplayed: %s\n%s\n", Describe(recording->end).c_str(),
                Describe(seen).c_str(),
                same ? "the replay ended as recorded" : "the replay did NOT end as recorded");
    if (recording->end.how == EndKind::Cut)
        std::printf("the recording's end was never written: it stops at its last mark\n");
    // Either a failed file or a differing end gives 1, even when everything else was written.
    return failures || !same ? 1 : 0;
}
