// MainMenu1 and the memory buttons' pop-up menus, with their help contexts.
#include "TfrmGeneratorUi.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace tovin {

namespace {

// Appends an action to the menu and names it. A context of 0 means the item has none of its own:
// the property stays unset, menuHelpKey then reads 0 from it and falls back to the menu's context,
// and after that to 1.
QAction* item(QMenu* menu, const char* name, const QString& text, const QKeySequence& shortcut = {},
              int helpContext = 0) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    if (helpContext)
        a->setProperty(HelpContextProperty, helpContext);
    return a;
}

// Builds on item and passes no help context. The mark is set while nothing can be connected to the
// new action yet, so this first state reaches no handler; bindEvents therefore hands the state of
// DisableScreensaver to the core itself.
QAction* checkItem(QMenu* menu, const char* name, const QString& text, bool checked,
                   const QKeySequence& key = {}) {
    QAction* a = item(menu, name, text, key);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

void separator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

// Only creates the menus and their actions. bindEvents, bindReadouts and bindPresets connect them
// through the members filled here, so this has to run before those. The four memory buttons must
// already exist, because the loop at the end attaches a pop-up to each.
void TfrmGeneratorUi::setupMenu(QMainWindow* window) {
    QMenuBar* MainMenu1 = window->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    // What F1 opens for entries of this menu without a context of their own, such as
    // LoadSweepSettings1; RunScript1 carries 4, which wins over this 5.
    File1->setProperty(HelpContextProperty, 5);
    LoadSweepSettings1 = item(File1, "LoadSweepSettings1", QStringLiteral("&Load Tone Settings"),
                              QKeySequence(Qt::CTRL | Qt::Key_L));
    SaveSweepSettingsAs1 = item(File1, "SaveSweepSettingsAs1", QStringLiteral("&Save Tone Settings As..."),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(File1, "N1");
    RunScript1 =
        item(File1, "RunScript1", QStringLiteral("&Run Tone Script"), QKeySequence(Qt::CTRL | Qt::Key_R), 4);
    OpenPandrel1 = item(File1, "OpenPandrel1", QStringLiteral("Open Script &Editor"),
                        QKeySequence(Qt::CTRL | Qt::Key_E));
    separator(File1, "N6");
    Exit1 = item(File1, "Exit1", QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // Ctrl+Q as well, as on the desktop; the menu keeps showing Ctrl+X.
    Exit1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    // No context is set on this menu, so F1 on an entry without a page, such as FreqSlider1, finds
    // 0 twice and opens context 1.
    Recall1 = MainMenu1->addMenu(QStringLiteral("&Tools"));
    Recall1->setObjectName(QStringLiteral("Recall1"));
    FreqSlider1 = checkItem(Recall1, "FreqSlider1", QStringLiteral("Show &Frequency Slider"), false,
                            QKeySequence(Qt::CTRL | Qt::Key_F));
    SignalView1 = checkItem(Recall1, "SignalView1", QStringLiteral("Show &Signal View"), false,
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    DisableScreensaver =
        checkItem(Recall1, "DisableScreensaver", QStringLiteral("Disable Screensaver when active"), true);
    Flashscreenwhenfinished1 =
        checkItem(Recall1, "Flashscreenwhenfinished1", QStringLiteral("Flash screen when finished"), true);
    separator(Recall1, "N3");
    OnOff1 = item(Recall1, "OnOff1", QStringLiteral("On/Off"), QKeySequence(Qt::Key_F5));
    separator(Recall1, "N7");
    SoundOptions1 = item(Recall1, "SoundOptions1", QStringLiteral("&Sound Options..."));
    // menuHelpKey looks for a page before any context number, so this page opens on F1.
    SoundOptions1->setProperty(HelpPageProperty, QStringLiteral("klangoptionen.html"));
    separator(Recall1, "N8");
    NoteEntry1 = checkItem(Recall1, "NoteEntry1", QStringLiteral("&Note Names in Frequency Fields"), false);
    ConcertPitch1 = item(Recall1, "ConcertPitch1", QStringLiteral("Concert &Pitch..."));
    Calibrate1 = item(Recall1, "Calibrate1", QStringLiteral("&Calibrate Level..."));
    for (QAction* a : {NoteEntry1, ConcertPitch1, Calibrate1})
        a->setProperty(HelpPageProperty, QStringLiteral("pegel-und-noten.html"));
    MeasureResponse1 = item(Recall1, "MeasureResponse1", QStringLiteral("&Measure Frequency Response..."));
    MeasureResponse1->setProperty(HelpPageProperty, QStringLiteral("frequenzgang.html"));

    About1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    About1->setObjectName(QStringLiteral("About1"));
    Help1 = item(About1, "Help1", QStringLiteral("&Main Help"));
    // The empty braces stand for no shortcut; they are needed so that 3 arrives as the help
    // context.
    About2 = item(About1, "About2", QStringLiteral("&About this program..."), {}, 3);

    // The memory buttons' pop-up menus (right click).
    struct Popup {
        QPushButton* button;
        // The address of the member, not its value: the member is still to be filled, and the loop
        // writes the new menu through it. The button, in contrast, is copied as it is now.
        QMenu** menu;
        const char* menuName;
        QAction** store;
        const char* storeName;
        QAction** rename;
        const char* renameName;
    };
    // The rename names run one behind the store names: the second button has Store2 but Rename1.
    // bindPresets lists the actions in this same pairing.
    const Popup popups[] = {
        {Mem1, &PopupMenu1, "PopupMenu1", &Store, "Store", &Rename, "Rename"},
        {Mem2, &PopupMenu2, "PopupMenu2", &Store2, "Store2", &Rename1, "Rename1"},
        {Memory3, &PopupMenu3, "PopupMenu3", &Store3, "Store3", &Rename2, "Rename2"},
        {Memory4, &PopupMenu4, "PopupMenu4", &Store4, "Store4", &Rename3, "Rename3"},
    };
    for (const Popup& p : popups) {
        // The window is the parent and deletes the menu with itself.
        QMenu* menu = new QMenu(window);
        menu->setObjectName(QString::fromLatin1(p.menuName));
        *p.store = item(menu, p.storeName, QStringLiteral("Store"));
        *p.rename = item(menu, p.renameName, QStringLiteral("Rename"));
        *p.menu = menu;
        p.button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The handler outlives this function, so it captures copies of the two pointers; a
        // captured p would refer to the local table after it is gone.
        QPushButton* b = p.button;
        // The position comes in the button's coordinates, while popup wants screen coordinates.
        // Requests from the keyboard do not get here: memoryButtonEvent consumes them and opens
        // the menu below the button.
        QObject::connect(b, &QWidget::customContextMenuRequested, menu,
                         [menu, b](const QPoint& pos) { menu->popup(b->mapToGlobal(pos)); });
    }
}

} // namespace tovin
