// kubrin: wires the platform layer and the game together and runs the frame loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppScene.h"
#include "app/DemoScene.h"
#include "app/EmbeddedContent.h"
#include "app/EditScene.h"
#include "app/ShareSample.h"
#include "app/UiSample.h"
#include "ui/browse/BrowseBars.h"
#include "engine/video/ScreenRecorder.h"
#include "game/share/RecorderHelper.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/io/ImageCodec.h"
#include "engine/io/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/DataDirectoryLock.h"
#include "engine/ui/UiSystem.h"
#include "catalog/BundleUtils.h"
#include "catalog/ResItem.h"
#include "game/VoxelGameMain.h"
#include "host/DesktopHost.h"
#include "host/UserDirs.h"
#include "host/Locale.h"
#include "net/AppUtils.h"
#include "net/ServerAddresses.h"
#include "player/GameDataUpdater.h"
#include "ui/Dialog.h"
#include "ui/LayerManager.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/Localization.h"

namespace {

// The defaults and ranges quoted here are plain text: a change to the parser in main or to a
// default has to be repeated by hand.
constexpr const char* kHelp =
    "usage: kubrin [flags]\n"
    "\n"
    "  --frames N          run N frames, then exit (headless-friendly)\n"
    "  --headless          render offscreen (EGL) even when a display is available;\n"
    "                      chosen by itself when there is no display\n"
    "  --size WxH          window (or offscreen) size in pixels (default 540x960)\n"
    "  --density D         pixels per density unit (default: short side / 360)\n"
    "  --screenshot FILE   write the last frame as a PNG (with --frames)\n"
    "  --shots DIR         write the input script's screenshot steps as DIR/NAME.png\n"
    "  --pace              keep an offscreen or scripted run to 60 frames a second of real time\n"
    "                      (to play a script against services outside the process)\n"
    "  --input-script FILE play timed input events from FILE (format in the README; a FILE\n"
    "                      not found as given is looked up in the shipped data/Dev/)\n"
    "  --edit [DIR]        the developer colouring scene \"[Edit]VoxelGame\" with the models of\n"
    "                      DIR (.bundle, .vox, .kvox), or without DIR the shipped models; its\n"
    "                      progress lives in <data dir>/dev/ unless --data-dir is given\n"
    "  --app               the app: its main scene (GameMain, the screens) behind the splash.\n"
    "                      Also what a run without a scene flag opens\n"
    "  --demo              the renderer's showcase (a turning voxel island)\n"
    "  --ui-sample         show the UI toolkit's sample screen (data/Dev/UiSample.prefab)\n"
    "  --share-sample      the developer scene's first model finished, with the share panel\n"
    "  --data-dir DIR      persistent data directory (env KUBRIN_DATA_DIR)\n"
    "  --cache-dir DIR     temporary cache directory (env KUBRIN_CACHE_DIR)\n"
    "  --res-dir DIR       shipped resources (env KUBRIN_RES_DIR; default: the data/ folder)\n"
    "  --lang CODE         language the host reports, e.g. pt (default: from LC_ALL / LC_MESSAGES / LANG)\n"
    "  --country CODE      country the host reports, e.g. BR (default: from the locale)\n"
    "  --open-with PROG    program that opens shared pictures and links (default: xdg-open)\n"
    "  --content-dir DIR   catalog the embedded content server serves (default: content/served\n"
    "                      beside the data/ folder)\n"
    "  --open-model ID [MODE]  with --app: open the game screen on a shipped or downloaded model\n"
    "                      (e.g. 1001.cat), as its tile would; MODE 0 new, 1 continue (default),\n"
    "                      2 finished-model animation, 3 start over\n"
    "  --debug             developer buttons on the game screen (fill all)\n"
    "  --dialog TEMPLATE   with --app: open a dialog over the first screen, e.g.\n"
    "                      Dialogs/Language/LanguageDialog (for screenshots)\n"
    "  --pseudo-texts      stretch every English text by 40 % with accented letters, to find\n"
    "                      labels too small for longer languages\n"
    "  --server URL        base address of every web service (resource server, version and time\n"
    "                      services); the embedded content server is then not started\n"
    "  --allow-http HOST   let plain http:// reach HOST too (developers; loopback always may)\n"
    "  --ads MODE          the desktop ad service: house (default; our own ads), instant (every ad\n"
    "                      ready and every video finished at once) or off (no ad is ever ready)\n"
    "  --ad-hooks          (--app) F9 asks for the banner, F10 for a rewarded video, for scripted runs\n"
    "  --test-banner-layout (--app) make room for a simulated banner on the first frame\n"
    "  --quiet             turn the engine log off (warnings and errors still show)\n"
    "  --help              show this text\n";

// The type the language lets a signal handler write; the run loop polls it through run.shouldStop.
volatile std::sig_atomic_t sStopRequested = 0;

// Does nothing but set the flag, so the loop ends in its normal way and the shutdown steps at the
// end of main still run.
void OnStopSignal(int) {
    sStopRequested = 1;
}

// Gives exit code 2, used for refused flags and for scenes that cannot be opened; failures of the
// lock, settings, rendering device or a capture exit with 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kubrin: %s\n(see --help)\n", message.c_str());
    return 2;
}

// Splits at the first 'x', so "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" as the
// height and is refused at the second 'x'. The outputs are written only on success, so a bad value
// leaves the defaults alone.
bool ParseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    char* end = nullptr;
    const std::string a(text.substr(0, x)), b(text.substr(x + 1));
    const long lw = std::strtol(a.c_str(), &end, 10);
    // strtol on an empty string also stops at the terminator, so "x960" would pass as 0 here
    // without the separate empty test.
    if (a.empty() || *end) return false;
    const long lh = std::strtol(b.c_str(), &end, 10);
    if (b.empty() || *end) return false;
    // Checked while still long: strtol clamps an overflowing number to the limits of long, which
    // this range refuses, so the casts below cannot truncate.
    if (lw < 16 || lh < 16 || lw > 8192 || lh > 8192) return false;
    w = int(lw);
    h = int(lh);
    return true;
}

// Reads the current frame from the window, so it has to run before that frame is presented. On
// failure it returns false with the reason in error.
bool WriteScreenshot(kubrin::Window& window, const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!window.ReadPixels(rgba, w, h)) {
        error = "could not read the frame back";
        return false;
    }
    // The picture is opaque: drop the framebuffer's alpha.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // Four bytes in, three out: pixel 2 is read from rgba 8 to 10 and written to rgb 6 to 8, and
    // byte 11, its alpha, is skipped. The count is taken in size_t so that w * h is not computed
    // in int.
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    std::vector<uint8_t> png;
    if (!kubrin::ImageCodec::EncodePNG(rgb.data(), w, h, 3, png, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A stream that failed to open stays failed through the write, so a bad path is reported here
    // as well.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Runs in a fixed order: parse the flags, check them against each other, settle the paths, lock
// the data directory, then create window, audio, engine and host, open one scene and run the loop.
// Locals are destroyed in reverse, and several of them refer to earlier ones, so moving a
// declaration changes the shutdown order.
int main(int argc, char** argv) {
    using namespace kubrin;
    Paths::Overrides paths;
    WindowOptions windowOptions;
    // -1 stands for no limit; the parser refuses negative counts, so a user cannot enter it.
    long frames = -1;
    std::string screenshot;
    DesktopHostSettings hostSettings;
    AppSceneHooks appHooks;
    // The scene flags overwrite one another, so the last one on the command line wins; with none
    // of them the app opens.
    enum class Mode { Edit, Demo, UiSample, App } mode = Mode::App;
    bool shareSample = false;   // --share-sample: the edit scene with the share panel
    std::optional<std::filesystem::path> editModels;
    std::string inputScript;
    std::filesystem::path shotsDir;   // --shots: where the script's screenshot steps go
    std::vector<InputScript::Screenshot> scriptShots;
    bool pace = false;
    std::filesystem::path contentDir;   // empty: DefaultContentDir()
    std::string dialogTemplate;   // --dialog: opened over the app's first screen
    // [game screen] --open-model: the model the game screen opens once the first screen is up.
    std::string openModel;
    int openModelMode = VoxelGameMain::MODE_CONTINUE;
    std::string serverBase;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i past it, or returns null at the end of the line. It
        // does not look at what it takes: in "--frames --headless" the second flag is consumed as
        // the count and then refused as a number.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--frames") {
            const char* v = value();
            char* end = nullptr;
            // The comma expression stores the number first and then tests where parsing stopped,
            // so "12a" is refused because end points at the 'a'.
            if (!v || (frames = std::strtol(v, &end, 10), *end != '\0') || frames < 0)
                return Fail("--frames needs a whole number of frames");
        } else if (a == "--headless") {
            windowOptions.headless = true;
        } else if (a == "--size") {
            const char* v = value();
            if (!v || !ParseSize(v, windowOptions.width, windowOptions.height))
                return Fail("--size needs WIDTHxHEIGHT in pixels, 16 to 8192 each (for example 540x960)");
        } else if (a == "--density") {
            const char* v = value();
            char* end = nullptr;
            const float d = v ? std::strtof(v, &end) : 0.0f;
            // Written as a negated range so that NaN, which strtof accepts and which fails both
            // comparisons, is refused too.
            if (!v || *end != '\0' || !(d > 0.1f && d < 20.0f))
                return Fail("--density needs a number of pixels per density unit (0.1 to 20)");
            windowOptions.density = d;
        } else if (a == "--screenshot") {
            const char* v = value();
            if (!v || !*v) return Fail("--screenshot needs a file name");
            screenshot = v;
        } else if (a == "--shots") {
            const char* v = value();
            if (!v || !*v) return Fail("--shots needs a directory");
            shotsDir = v;
        } else if (a == "--pace") {
            pace = true;
        } else if (a == "--data-dir" || a == "--cache-dir" || a == "--res-dir") {
            const char* v = value();
            if (!v) return Fail(std::string(a) + " needs a directory");
            (a == "--data-dir" ? paths.dataDir : a == "--cache-dir" ? paths.cacheDir : paths.resourceDir) = v;
        } else if (a == "--lang" || a == "--country") {
            const char* v = value();
            std::string code = v ? v : "";
            const bool ok = a == "--lang" ? Locale::NormalizeLanguage(code) : Locale::NormalizeCountry(code);
            if (!ok)
                return Fail(a == "--lang" ? "--lang needs a language code such as pt"
                                          : "--country needs a country code such as BR");
            (a == "--lang" ? hostSettings.language : hostSettings.country) = code;
        } else if (a == "--open-with") {
            const char* v = value();
            if (!v || !*v) return Fail("--open-with needs a program");
            // The value becomes a single element: it is not split at spaces here, so arguments
            // cannot be added after the program's name.
            hostSettings.openCommand = std::vector<std::string>{v};
        } else if (a == "--input-script") {
            const char* v = value();
            if (!v || !*v) return Fail("--input-script needs a file");
            inputScript = v;
        } else if (a == "--content-dir") {
            const char* v = value();
            if (!v || !*v) return Fail("--content-dir needs a directory");
            contentDir = v;
        } else if (a == "--edit") {
            mode = Mode::Edit;
            // The directory is optional, so the next argument is taken only when it does not start
            // with '-'. In "--edit --debug" the second flag stays for the next round and
            // editModels stays empty.
            if (i + 1 < argc && argv[i + 1][0] != '-') editModels = std::filesystem::path(argv[++i]);
        } else if (a == "--app") {
            mode = Mode::App;
        } else if (a == "--demo") {
            mode = Mode::Demo;
        } else if (a == "--ui-sample") {
            mode = Mode::UiSample;
        } else if (a == "--open-model") {
            const char* v = value();
            if (!v || !*v || v[0] == '-') return Fail("--open-model needs a model id, e.g. 1001.cat");
            openModel = v;
            // Only a one-character digit counts as the mode: "1001.cat 3" sets 3 and consumes it,
            // while in "1001.cat --debug" the flag is left for the next round and the mode stays
            // at continue.
            if (i + 1 < argc && std::string_view(argv[i + 1]).size() == 1 && argv[i + 1][0] >= '0' &&
                argv[i + 1][0] <= '9')
                openModelMode = argv[++i][0] - '0';
        } else if (a == "--debug") {
            VoxelGameMain::sDebugButtons = true;
            TitleBarMain::sDebug = true;   // [browse] the title opens the language dialog
        } else if (a == "--share-sample") {
            // Implies the developer scene, since the panel is opened over that scene's game.
            mode = Mode::Edit;
            shareSample = true;
        } else if (a == "--dialog") {
            const char* v = value();
            if (!v || !*v) return Fail("--dialog needs a dialog template, e.g. Dialogs/Language/LanguageDialog");
            dialogTemplate = v;
        } else if (a == "--pseudo-texts") {
            Localization::SetPseudoTexts(true);
        } else if (a == "--server") {
            const char* v = value();
            if (!v || !(std::string_view(v).starts_with("https://") || std::string_view(v).starts_with("http://")))
                return Fail("--server needs an http:// or https:// address");
            serverBase = v;
        } else if (a == "--allow-http") {
            const char* v = value();
            if (!v || !*v) return Fail("--allow-http needs a host name or address");
            HttpPolicy::AllowPlainHttp(v);
        } else if (a == "--ads") {
            const char* v = value();
            const auto adMode = v ? ParseHouseAdMode(v) : std::nullopt;
            if (!adMode) return Fail("--ads needs house, instant or off");
            hostSettings.ads = *adMode;
        } else if (a == "--ad-hooks") {
            appHooks.adKeys = true;
        } else if (a == "--test-banner-layout") {
            appHooks.testBannerLayout = true;
        } else if (a == "--quiet") {
            Log::SetEnabled(false);
        } else {
            return Fail("unknown flag " + std::string(a));
        }
    }
    // Checks that involve two flags wait until the whole line is read, so the flags may come in
    // either order.
    if (!screenshot.empty() && frames < 1) return Fail("--screenshot needs --frames N (the frame to capture)");
    if (!shotsDir.empty() && inputScript.empty()) return Fail("--shots needs --input-script FILE (its screenshot steps)");
    if (!serverBase.empty()) {
        std::string why;
        // Done after the loop so that an --allow-http given later on the line still counts for
        // this address.
        if (!HttpPolicy::Allows(serverBase, false, {}, why)) return Fail("--server " + serverBase + ": " + why);
        ServerAddresses::SetAll(serverBase);
    }
    // Has to come before the template and model checks below, which look things up under the
    // resolved directories.
    Paths::Resolve(paths);
    // The mode is tested first, so outside the app no template is looked up and the message names
    // the missing --app instead.
    if (!dialogTemplate.empty() && (mode != Mode::App || !Resources::Exists(dialogTemplate, ResourceKind::Template)))
        return Fail(mode != Mode::App ? "--dialog needs --app" : "no dialog template " + dialogTemplate);
    // 0 means no source has been found yet. The local source is tried before the net one, and the
    // test for 0 in the loop keeps a second hit from replacing the first, so a model present in
    // both opens from the local one.
    int openModelSource = 0;
    if (!openModel.empty()) {
        if (mode != Mode::App) return Fail("--open-model needs --app");
        std::error_code ec;
        for (int32_t type : {ThumbBean::TYPE_SOURCE_LOCAL, ThumbBean::TYPE_SOURCE_NET})
            if (const std::string path = BundleUtils::GetBundlePath(openModel, type);
                openModelSource == 0 && !path.empty() && std::filesystem::exists(path, ec))
                openModelSource = type;
        if (openModelSource == 0) return Fail("no model bundle " + openModel + " (shipped or downloaded)");
    }
    if (mode == Mode::Edit && !paths.dataDir) {
        // The developer scene keeps every model under record 0; its files stay
        // apart from a player's progress.
        const std::filesystem::path dev = Paths::PersistentDataPath() / "dev";
        // Changes only the data directory and hands the other two back as they were. It has to
        // happen before the lock and the settings check, which both work on the persistent path in
        // force at that moment.
        Paths::Set(dev, Paths::TemporaryCachePath(), Paths::ResourcePath());
    }
    if (!shotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(shotsDir, ec);
        // The directory itself is tested rather than the result of create_directories, which
        // returns false when the directory already existed.
        if (!std::filesystem::is_directory(shotsDir, ec)) return Fail("--shots: cannot make the directory " + shotsDir.string());
    }
    if (!inputScript.empty()) {
        std::filesystem::path file = inputScript;
        std::error_code ec;
        // A file found as typed wins over one of the same name in the Dev folder. When neither
        // exists the path stays as typed and Load gets it.
        if (!std::filesystem::exists(file, ec) && std::filesystem::exists(Paths::ResourcePath() / "Dev" / file, ec))
            file = Paths::ResourcePath() / "Dev" / file;
        InputScript script;
        std::string scriptError;
        if (!InputScript::Load(file, script, scriptError)) return Fail(scriptError);
        // Copied out before the script is moved into Input on the next line; afterFrame works
        // through this copy.
        scriptShots = script.Screenshots();
        Input::PlayScript(std::move(script));
    }
    Log::Info("Kubrin", std::string("data ") + Paths::PersistentDataPath().string());
    // One game per data directory, held until the process ends; a folder the
    // game cannot write stops it here rather than after a game nothing kept.
    std::string lockError;
    // Has to stay a named local of main: the lock is held by this object's lifetime. It is taken
    // after the last change of the data path and before the settings below are touched.
    const auto dataLock = DataDirectoryLock::Acquire(Paths::PersistentDataPath(), lockError);
    if (!dataLock) {
        std::fprintf(stderr, "kubrin: %s\n", lockError.c_str());
        return 1;
    }
    try {
        // Runs under the lock and before any scene is opened, so the scenes meet data that has
        // already been through this step.
        GameDataUpdater::CheckGameDataVersionUpdate();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kubrin: settings in %s: %s (see the log above)\n",
                     Paths::PersistentDataPath().c_str(), e.what());
        return 1;
    }

    // [content server] The app gets the embedded catalog server unless server
    // addresses are configured; it stops when main returns, after the engine.
    const EmbeddedContentServer contentServer(mode == Mode::App,
                                              contentDir.empty() ? DefaultContentDir() : contentDir,
                                              Paths::PersistentDataPath());

    // Shared from here on by window creation, the scene openers and the screenshots; each use
    // reads it right after its own failure.
    std::string error;
    std::unique_ptr<Window> window = Window::Create(windowOptions, &error);
    if (!window) {
        // Only a run asked for pictures stops here. Others go on with window null, which is why
        // later uses test the pointer first.
        if (!screenshot.empty() || !shotsDir.empty()) {
            std::fprintf(stderr, "kubrin: no rendering device: %s\n", error.c_str());
            return 1;
        }
        Log::Warning("Kubrin", "no rendering device (" + error + "); running without a picture");
    }

    // Sound plays with a window only: headless runs are checks and captures,
    // and stay silent. No device (or a failed one) leaves the game silent.
    struct AudioSession {
        explicit AudioSession(bool open) {
            if (open) Audio::Open();
        }
        // Runs on every return from here on, also when Open was not called. The object is declared
        // before the engine and so closes the sound after the engine is gone.
        ~AudioSession() { Audio::Close(); }
    } audio(window && !window->IsHeadless());

    // Installed before the scene is loaded: a Ctrl+C during loading sets the flag, which takes
    // effect once the loop asks for it.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // Offscreen and scripted runs step exact 1/60 s frames, so a capture or a
    // script plays the same every time and in a window as offscreen; their
    // real time moves with the frames too, so a scripted press held for 30
    // frames is a long press however fast the frames are drawn.
    const bool onScreen = window && !window->IsHeadless();
    // A windowed run without a script is the one case that uses real time; a script makes even a
    // windowed run step fixed frames.
    const bool fixedStep = !onScreen || !inputScript.empty();
    // Declared before the engine, which takes its time source from it, so the clock outlives its
    // user.
    ManualClock fixedRealtime(0.0);
    EngineOptions engineOptions;
    if (fixedStep) engineOptions.realtime = fixedRealtime.Source();
    Engine engine(engineOptions);
    engine.GetClock().SetTargetFrameRate(60);  // until the game sets its own

    // The host bridge: the desktop's here; a phone build installs its own.
    DesktopHost host(hostSettings);
    host.AttachEngine(engine);
    // AppUtils is given the address of a local; the end of main sets it back to null while host
    // still exists.
    AppUtils::SetHost(&host);
    // Recorded replays go beside the pictures, in the user's videos folder.
    ScreenRecorder::SetVideosFolder(UserDirs::VideosDir() / "Kubrin");
    // The component types templates and scenes name, and wired buttons' press animation and tap sound.
    RegisterAppComponents();

    if (window) {
        // The listener holds a reference to host, which is destroyed before the window, so it is
        // removed after the run.
        window->SetPauseListener([&host](bool paused) { paused ? host.OnAppPause() : host.OnAppResume(); });
        Input::Connect(*window);
        RenderPipeline::Attach(engine);
    }
    engine.OnSampleInput().Add([] { Input::Sample(); });
    UiSystem::Instance().Connect(engine);   // after Input::Sample: UI events see this frame's touches
    std::string noModel;   // the developer scene found no playable model: why
    if (mode == Mode::App) {
        if (!AppScene::Open(engine, &host, error, appHooks)) return Fail(error);
    } else if (mode == Mode::UiSample) {
        if (!demo::CreateUiSample(engine)) return Fail("the UI sample could not be loaded (see the log)");
    } else if (mode == Mode::Demo) {
        demo::CreateDemoScene(engine);
    } else if (!EditScene::Open(engine, editModels, error, &noModel)) {
        // Reached when the scene itself could not be opened. A scene that opened without a
        // playable model fills noModel instead and still runs.
        return Fail(error);
    } else if (shareSample && !demo::AddShareSample(engine)) {
        return Fail("the share panel sample could not be opened (see the log)");
    }

    if (!onScreen && frames < 0) {
        // Nothing on screen and no end in sight: say what is going on, once.
        std::fputs(window ? "kubrin: running headless (no window is shown); stop with Ctrl+C, or capture a frame "
                            "with --frames N --screenshot FILE\n"
                          : "kubrin: running without a picture (no rendering device); stop with Ctrl+C\n",
                   stderr);
    }

    int exitCode = 0;
    bool captured = false;
    RunOptions run;
    run.frames = frames;
    // A window shows every frame at the target rate (vsync alone may not hold
    // it: a display without one runs uncapped). Counted offscreen runs go as
    // fast as they can; open-ended ones keep to the rate rather than spin.
    run.pace = onScreen || frames < 0 || pace;
    run.shouldStop = [] { return sStopRequested != 0; };
    // Must equal the step beforeFrame adds to fixedRealtime, or game time and real time would
    // drift apart.
    if (fixedStep) run.fixedDeltaSeconds = 1.0f / 60.0f;
    // Runs ahead of each frame: window events first, then the manual clock, then the dialog and
    // model asked for on the command line. Those two wait until the layer manager exists and has a
    // current layer, which may take several frames.
    run.beforeFrame = [&] {
        if (window && !window->PumpEvents()) return false;
        // Real time is counted in frames: after 90 of them it has moved 1.5 s, whatever the
        // machine needed to draw them.
        if (fixedStep) fixedRealtime.Advance(1.0 / 60.0);
        // Once the first screen is up, the dialog asked for goes over it.
        if (LayerManager* manager = LayerManager::sInstance;
            !dialogTemplate.empty() && manager != nullptr && manager->GetCurrentLayer() != nullptr) {
            if (!Dialog::AddDialog(*manager, dialogTemplate, false)) Log::Warning("Kubrin", "could not open " + dialogTemplate);
            // Clearing the name makes this happen once; a dialog that failed to open is warned
            // about and not tried again on the next frame.
            dialogTemplate.clear();
        }
        if (LayerManager* manager = LayerManager::sInstance;
            !openModel.empty() && manager != nullptr && manager->GetCurrentLayer() != nullptr) {
            // What a model tile does: enter, then push the game screen with the model's message.
            AdManager::OnEnterVoxelGame();
            const Message msg{VoxelGameMain::GAME_MODEL_ID, openModelSource, openModelMode, openModel};
            manager->PushLayer(VoxelGameMain::LAYER_NAME, false, &msg);
            AppUtils::HideSplashScreen();
            // The empty name marks the request as done, so the game screen is not pushed again on
            // the next frame.
            openModel.clear();
        }
        return true;
    };
    // Captures come before Present, because a back buffer's contents are not guaranteed once it
    // has been shown. A failed capture sets the exit code and returns false.
    run.afterFrame = [&](std::int64_t framesRun) {
        // True on the last counted frame only: with --frames 120 the picture is taken when
        // framesRun reaches 120.
        if (window && framesRun == frames && !screenshot.empty()) {
            if (!WriteScreenshot(*window, screenshot, error)) {
                std::fprintf(stderr, "kubrin: screenshot: %s\n", error.c_str());
                exitCode = 1;
                return false;
            }
            Log::Info("Kubrin", "screenshot " + screenshot);
            captured = true;
        }
        // The script's steps, in its order; a step the run does not reach is said at the end.
        while (window && !scriptShots.empty() && scriptShots.front().frame <= framesRun) {
            // Copied, because the erase below destroys the element the name belongs to.
            const std::string name = scriptShots.front().name;
            scriptShots.erase(scriptShots.begin());
            // Without --shots the steps are still taken off the list, just not written.
            if (shotsDir.empty()) continue;
            const std::string path = (shotsDir / (name + ".png")).string();
            if (!WriteScreenshot(*window, path, error)) {
                std::fprintf(stderr, "kubrin: screenshot %s: %s\n", name.c_str(), error.c_str());
                exitCode = 1;
                return false;
            }
            Log::Info("Kubrin", "screenshot " + path);
        }
        if (window) window->Present();
        return true;
    };
    engine.Run(run);
    RecorderHelper::Shutdown();   // a recording still running keeps what it has
    // Steps still listed here were set for a frame the run did not reach; the first of them is
    // named. The exitCode test avoids a second message after a capture that already failed.
    if (!shotsDir.empty() && !scriptShots.empty() && exitCode == 0) {
        std::fprintf(stderr, "kubrin: screenshot %s: the run ended before frame %d\n", scriptShots.front().name.c_str(),
                     scriptShots.front().frame);
        exitCode = 1;
    }
    // For example, --frames 100 stopped at frame 40 leaves captured false, and the missing picture
    // turns into exit code 1 rather than a silent success.
    if (!screenshot.empty() && !captured && exitCode == 0) {
        // Stopped (a signal, the window closed, the game quit) before the frame to capture.
        std::fprintf(stderr, "kubrin: screenshot: the run ended before frame %ld\n", frames);
        exitCode = 1;
    }
    // A counted run (a check, a capture) of a scene with nothing to play fails,
    // after showing why for the frames it was asked to run.
    if (!noModel.empty() && frames >= 0) exitCode = 1;   // the log said why
    // Both links to host are cut while it is still alive: the window outlives it, and AppUtils
    // keeps its setting beyond main's locals.
    if (window) window->SetPauseListener(nullptr);
    AppUtils::SetHost(nullptr);
    return exitCode;
}
