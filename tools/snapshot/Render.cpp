// SPDX-License-Identifier: GPL-2.0-or-later
// vorn_snapshot --render RECORDING FOLDER [--rate FPS] [--from MS] [--to MS] [--frame MS FILE]...
//               [--video FILE]
// Replays a recording on the simulated PC and writes, into FOLDER, frames frame-000000.png...
// at FPS a second (10 unless given, 0 for none) from MS to MS (the whole game unless given),
// the single pictures asked for, the sound of the whole game as game.wav, and with --video one
// video of the frames and the sound made by ffmpeg (an .mp4, or what ffmpeg makes of the name).
// Says whether the replay ended as recorded; exit 0 when it did, 1 when not or when a file
// could not be written, 2 for a bad command line or recording.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "snapshot/Render.h"
#include "record/Recording.h"
#include "game/Vorngame.h"
#include "render/picture/ScreenPng.h"
#include "frontends/sim/ReplaySession.h"
#include "render/sound/OfflineRender.h"
#include "render/sound/WavWriter.h"

namespace {

constexpr double DefaultRate = 10;
constexpr char FramePattern[] = "frame-%06d.png";
constexpr char SoundFile[] = "game.wav";

struct RenderRequest {
    std::string recording, folder, video;
    double rate = DefaultRate;
    Micros from = 0;
    std::optional<Micros> to;
    std::vector<std::pair<Micros, std::string>> pictures;
};

bool Millis(const char* text, Micros& out) {
    char* end = nullptr;
    double ms = std::strtod(text, &end);
    if (end == text || *end || ms < 0) return false;
    out = static_cast<Micros>(ms * MicrosPerMilli);
    return true;
}

std::optional<RenderRequest> ReadRequest(int argc, char** argv) {
    if (argc < 4) return std::nullopt;
    RenderRequest r;
    r.recording = argv[2];
    r.folder = argv[3];
    for (int i = 4; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--rate" && more) {
            char* end = nullptr;
            r.rate = std::strtod(argv[++i], &end);
            if (*end || r.rate < 0) return std::nullopt;
        } else if (a == "--from" && more) {
            if (!Millis(argv[++i], r.from)) return std::nullopt;
        } else if (a == "--to" && more) {
            Micros to = 0;
            if (!Millis(argv[++i], to)) return std::nullopt;
            r.to = to;
        } else if (a == "--frame" && i + 2 < argc) {
            Micros at = 0;
            if (!Millis(argv[++i], at)) return std::nullopt;
            r.pictures.emplace_back(at, argv[++i]);
        } else if (a == "--video" && more) {
            r.video = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return r;
}

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Describe(const RecordedEnd& e) {
    char line[160];
    std::snprintf(
        line, sizeof line, "%s %d at %.3f s, screen %016llx, %llu sound events %016llx",
        e.how == EndKind::Halt ? "halt" : "host", e.code,
        static_cast<double>(e.time) / MicrosPerSecond, static_cast<unsigned long long>(e.screen),
        static_cast<unsigned long long>(e.sounds), static_cast<unsigned long long>(e.sound));
    return line;
}

}  // namespace

int RenderMain(int argc, char** argv) {
    auto request = ReadRequest(argc, argv);
    if (!request) {
        std::fprintf(stderr,
                     "usage: %s --render RECORDING FOLDER [--rate FPS] [--from MS] [--to MS] "
                     "[--frame MS FILE]... [--video FILE]\n",
                     argv[0]);
        return 2;
    }
    std::string error;
    auto recording = LoadRecording(request->recording, error);
    if (!recording) {
        std::fprintf(stderr, "%s\n", error.c_str());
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
    const Micros to = std::min(request->to.value_or(recording->end.time), recording->end.time);
    if (request->rate > 0) {
        const double period = MicrosPerSecond / request->rate;
        for (int n = 0;; ++n) {
            Micros at = request->from + static_cast<Micros>(n * period);
            if (at > to) break;
            char name[32];
            std::snprintf(name, sizeof name, FramePattern, n);
            shots.push_back({at, (folder / name).string(), true});
        }
    }
    for (const auto& [at, file] : request->pictures)
        shots.push_back({at, (folder / file).string(), false});
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Shot& a, const Shot& b) { return a.at < b.at; });

    // A replay costs milliseconds: one for the sound, rendered meanwhile on a thread of its own,
    // and one for the pictures (one at a time: the game's globals are the program's).
    RecordedEnd seen;
    std::vector<SoundEvent> sounds;
    {
        ReplaySession replay(*recording, VorngameProgram);
        seen = replay.RunToEnd();
        sounds = replay.Sim().Sounds();
    }
    std::string wav = (folder / SoundFile).string();
    auto sound = std::async(std::launch::async, [&] {
        return WriteWav(wav, RenderOffline(sounds, seen.time), OfflineSampleRate);
    });
    int failures = 0;
    {
        ReplaySession replay(*recording, VorngameProgram);
        const Framebuffer& screen = replay.Sim().Pc().Screen();
        std::optional<std::uint64_t> lastGeneration;
        std::string lastQuick;
        for (const Shot& s : shots) {
            replay.Sim().RunUntil(s.at);
            // A frame like the one before is that file again.
            std::error_code copied;
            if (s.quick && lastGeneration == screen.Generation())
                std::filesystem::copy_file(
                    lastQuick, s.path, std::filesystem::copy_options::overwrite_existing, copied);
            if ((!s.quick || lastGeneration != screen.Generation() || copied) &&
                !WriteScreenPng(screen, s.path, s.quick)) {
                std::fprintf(stderr, "%s: cannot be written\n", s.path.c_str());
                ++failures;
            }
            if (s.quick) {
                lastGeneration = screen.Generation();
                lastQuick = s.path;
            }
        }
    }
    if (!sound.get()) {
        std::fprintf(stderr, "%s: cannot be written\n", wav.c_str());
        ++failures;
    }
    if (!request->video.empty() && request->rate > 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", request->rate);
        char from[32];
        std::snprintf(from, sizeof from, "%.6f",
                      static_cast<double>(request->from) / MicrosPerSecond);
        bool mp4 = request->video.ends_with(".mp4");
        std::string command = "ffmpeg -nostdin -loglevel error -y -framerate " + std::string(rate) +
                              " -i " + Quoted((folder / FramePattern).string()) + " -ss " + from +
                              " -i " + Quoted(wav) + " -shortest -pix_fmt yuv420p" +
                              (mp4 ? " -c:v libx264 -preset ultrafast -c:a aac" : "") + " " +
                              Quoted(request->video);
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "%s: ffmpeg could not make it (is ffmpeg installed?)\n",
                         request->video.c_str());
            ++failures;
        }
    }
    bool same = seen == recording->end;
    std::printf("recorded: %s\nreplayed: %s\n%s\n", Describe(recording->end).c_str(),
                Describe(seen).c_str(),
                same ? "the replay ended as recorded" : "the replay did NOT end as recorded");
    return failures || !same ? 1 : 0;
}
