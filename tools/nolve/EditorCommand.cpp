// nolve editor: the editor window over a unit, made the way a host makes them.

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QPixmap>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "editor/EditorDescription.hpp"
#include "editor/qt/NolveEditorHosting.hpp"
#include "extension/NolveAudioUnitFactory.hpp"
#include "extension/NolveAudioUnitViewController.hpp"
#include "tools/nolve/Commands.hpp"
#include "tools/nolve/Output.hpp"

namespace nolve::cli {

namespace {

// With no options given, the window opens on the synthesis section over the unit's initial sound.
// An empty screenshot means no picture is wanted.
struct EditorOptions {
    SoundOptions sound;
    EditorSection section = EditorSection::synthesis;
    std::optional<std::string> screenshot;
    bool describe = false;
    bool viewFirst = false;
};

// Reads until the arguments run out, so the sound options and the editor's own may be mixed in any
// order. A repeated --section or --screenshot replaces the earlier one.
EditorOptions readEditorOptions(ArgumentReader& reader) {
    EditorOptions options;
    while (!reader.done()) {
        const std::string_view option = reader.take();
        // This goes first because it also takes the option's value from the reader; on true, the
        // next take() already stands at a new option.
        if (readSoundOption(option, reader, options.sound)) continue;
        if (option == "--section") {
            const std::string_view name = reader.value(option);
            if (name == "synthesis") {
                options.section = EditorSection::synthesis;
            } else if (name == "modulation") {
                options.section = EditorSection::modulation;
            } else if (name == "performance") {
                options.section = EditorSection::performance;
            } else {
                throw UsageError("--section: '" + std::string(name) + "' is not synthesis, modulation or performance");
            }
        } else if (option == "--screenshot") {
            options.screenshot = std::string(reader.value(option));
        } else if (option == "--describe") {
            options.describe = true;
        } else if (option == "--view-first") {
            options.viewFirst = true;
        } else {
            throw UsageError("editor: unknown option '" + std::string(option) + "'");
        }
    }
    return options;
}

// Tests only that a variable is set, not that a display answers. QT_QPA_PLATFORM counts too, since
// it can name a Qt platform that needs neither X11 nor Wayland.
bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int runEditor(ArgumentReader& reader) {
    const EditorOptions options = readEditorOptions(reader);
    const bool offscreen = options.describe || options.screenshot.has_value();
    if (offscreen) {
        // Qt chooses its platform while QApplication is constructed, so this must come before it.
        // It replaces a value the caller has set.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!hasDisplay()) {
        throw InputError("editor: no display to open the window on (use --screenshot or --describe)");
    }

    // QApplication keeps referring to argc and argv for its whole life, hence static storage. Qt
    // sees only a program name, none of the command's options.
    static int qtArgc = 1;
    static char qtName[] = "nolve";
    static char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    // Declared after the application and so destroyed before it, as widgets may not outlive
    // QApplication.
    NolveAudioUnitViewController controller(qt::editorFactory());
    const auto createUnit = [&] {
        auto made = controller.createAudioUnit(nolveComponentDescription);
        if (!made.ok()) {
            throw std::runtime_error("the audio unit could not be made (" + made.error().domain + " " +
                                     std::to_string(made.error().code) + ")");
        }
    };
    // A host may load the view before or after the unit exists; --view-first takes the first path,
    // and both end with a unit and a loaded view.
    if (options.viewFirst) {
        controller.loadViewIfNeeded();
        createUnit();
    } else {
        createUnit();
        controller.loadViewIfNeeded();
    }
    AudioUnitBase& unit = *controller.audioUnit();
    // The documents are checked before the unit changes, and the --set values go in last so that
    // they override what the documents or the preset brought.
    const LoadedSound loaded = loadSound(unit, options.sound);
    restoreSound(unit, options.sound, loaded);
    setParameters(unit, options.sound);

    qt::NolvePluginEditor* window = qt::hostedEditor(controller);
    if (window == nullptr) throw std::runtime_error("the view controller hosts no editor window");
    // The sound was applied after the view was loaded, so the model is refreshed before the window
    // is shown or described.
    window->model().refresh();
    window->showSection(options.section);

    if (!offscreen) {
        window->setWindowTitle(QStringLiteral("Nolve"));
        window->show();
        // Blocks until the event loop ends; its result becomes the exit status.
        return application.exec();
    }
    window->show();
    // No event loop runs offscreen, so pending layout and paint events are handled here. Several
    // passes are made because handling one event can post others.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();

    if (options.describe) std::cout << describeWindow(window->describe()).dump(2) << '\n';
    if (options.screenshot) {
        // Encoded in memory and written through OutputFile, so a failed write leaves an earlier
        // file whole.
        const QPixmap picture = window->grab();
        QByteArray image;
        QBuffer buffer(&image);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
            throw InputError("cannot write '" + *options.screenshot + "': the PNG encoder failed");
        }
        // The span only borrows the bytes of image, which must stay alive and unchanged until the
        // write returns.
        writeWholeFile(*options.screenshot,
                       std::span(reinterpret_cast<const std::uint8_t*>(image.constData()),
                                 static_cast<std::size_t>(image.size())));
    }
    return 0;
}

}  // namespace nolve::cli
