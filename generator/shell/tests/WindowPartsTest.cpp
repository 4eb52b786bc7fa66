// Parts of the main window: the owner-drawn wave-form items, the spin buttons, help, the About
// dialog, the memory buttons' pop-up menus and the script progress dialog.
#include "ShellTestSupport.h"

#include "Catalogue.h"
#include "TAboutBox.h"
#include "TfrmScript.h"
#include "UpDown.h"
#include "WaveFormList.h"
#include "WaveForms.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace tovin::testing {
namespace {

// Leftmost column holding a pixel that differs from `ground`, or -1.
int firstInkColumn(const QImage& image, QRgb ground) {
    // Columns are the outer loop, so the first differing pixel found lies in the leftmost inked
    // column, whatever its row. With the loops swapped, the topmost inked row would decide
    // instead.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground)
                return x;
    // An item painted without any ink gives -1, which also fails a caller's lower bound such as
    // 24, so a blank drawing cannot pass as a correct one.
    return -1;
}

class WaveFormItem : public ::testing::Test {
protected:
    // Pixmaps and fonts need a running GUI application, so it has to exist before a test body
    // creates any.
    void SetUp() override { ensureApplication(); }

    // The item rectangle covers the whole image, so image coordinates are item coordinates. The
    // image starts black while the palette's Base is white: a white pixel in the result proves
    // that drawItem painted the background itself.
    QImage draw(const QPixmap& glyph, const QString& text) {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPalette palette;
        palette.setColor(QPalette::Base, QColor(255, 255, 255));
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        QPainter p(&image);
        WaveFormDelegate::drawItem(&p, QRect(0, 0, 120, 20), text, glyph, false, palette, QFont());
        return image;
    }
};

TEST_F(WaveFormItem, WithoutAPictureTheTextStartsAt24) {
    EXPECT_EQ(WaveFormDelegate::textLeft(QPixmap()), 24);
    const QImage image = draw(QPixmap(), QStringLiteral("Sinus"));
    const int ink = firstInkColumn(image, qRgb(255, 255, 255));
    // The range allows for the blank space a font leaves to the left of a letter: the ink of the
    // "S" may begin up to three pixels after the text position.
    EXPECT_GE(ink, 24);
    EXPECT_LE(ink, 27);
}

TEST_F(WaveFormItem, PictureSitsAt2By3WithRedSeeThroughAndTextAfterIt) {
    QImage art(32, 16, QImage::Format_RGB32);
    art.fill(QColor(0, 0, 255));
    for (int y = 0; y < 16; ++y)
        art.setPixel(0, y, qRgb(255, 0, 0)); // first column red: must show the list's brush
    const QPixmap glyph = keyOutRed(QPixmap::fromImage(art));
    // The picture fills columns 2 to 33, so text starting at 40 leaves columns 34 to 39 free
    // between the two.
    EXPECT_EQ(WaveFormDelegate::textLeft(glyph), 40);
    // The item is placed away from the origin to show that the offsets are relative to it: 5 + 2 =
    // 7 and 7 + 3 = 10. With 17 rows from 10 the picture ends at row 26, the last row of the item.
    EXPECT_EQ(WaveFormDelegate::glyphRect(QRect(5, 7, 100, 20), glyph), QRect(7, 10, 32, 17));

    // The text is empty so that only the picture can leave ink. It should cover columns 2 to 33
    // and rows 3 to 19; the pixels probed below are its corners and the first ones just outside
    // it.
    const QImage image = draw(glyph, QString());
    EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255)); // red part: brush colour
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));     // picture starts 2 right, 3 down
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(33, 19), qRgb(0, 0, 255)); // stretched one pixel taller
    EXPECT_EQ(image.pixel(34, 10), qRgb(255, 255, 255));
}

TEST_F(WaveFormItem, GlyphsAreOurSixteenPixelWaves) {
    for (const WaveFormInfo& w : waveForms()) {
        const char* name = w.glyph;
        const QImage glyph = loadGlyph(QString::fromLatin1(name)).toImage();
        // Must stop the test on a wrong size, because the loops below read all 16 by 16 pixels and
        // a smaller image has no valid pixel there.
        ASSERT_EQ(glyph.size(), QSize(16, 16)) << name;
        int bright = 0;
        // Each comparison yields a bool that is added as 0 or 1, so this counts the pixels of
        // exactly pure green; a shade next to it does not count.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bright += QColor(glyph.pixel(x, y)) == QColor(0, 255, 0);
        EXPECT_GT(bright, 10) << name;
        EXPECT_EQ(QColor(glyph.pixel(0, 0)), QColor(0, 0, 0)) << name;
    }
}

using WindowParts = WindowTest;

TEST_F(WindowParts, SpinButtonsWritePlainDigitsWithinRangeAndStep) {
    // The default locale belongs to the whole process and is set back only at the end of the
    // checks. Use EXPECT, not ASSERT, in between: an early return would leave German number
    // formats to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // would group as 2.000
    struct Case {
        UpDown* upDown;
        QString start;
        int steps;
        QString expected;
    };
    // The pairs show step and limits together. UpDown2 moves by 100: 1900 gives 2000, 22000 would
    // give 22100 and is held at 22050, and 50 would give -50 and is held at 1. UpDown5 moves by 1
    // and stays at 120, its upper limit; the duty cycle moves by 10.
    const Case cases[] = {
        {window->ui().UpDown2, QStringLiteral("1900"), 1, QStringLiteral("2000")},
        {window->ui().UpDown2, QStringLiteral("22000"), 1, QStringLiteral("22050")},
        {window->ui().UpDown2, QStringLiteral("50"), -1, QStringLiteral("1")},
        {window->ui().UpDown5, QStringLiteral("120"), 1, QStringLiteral("120")},
        {window->ui().UpDown5, QStringLiteral("3"), -1, QStringLiteral("2")},
        {window->ui().DutyCycleUpDown, QStringLiteral("50"), 1, QStringLiteral("60")},
        {window->ui().UpDown1, QStringLiteral("100"), -1, QStringLiteral("99")},
    };
    // A step on a disabled spin button leaves the text alone, as the check on PulsesUpDown at the
    // end shows, so this one is enabled by hand before its case runs.
    window->ui().DutyCycleUpDown->setEnabled(true);
    for (const Case& c : cases) {
        c.upDown->associate()->setText(c.start);
        c.upDown->stepBy(c.steps);
        EXPECT_EQ(c.upDown->associate()->text(), c.expected) << c.upDown->objectName().toStdString();
    }
    QLocale::setDefault(QLocale::c());
    // The level's text was set by code and ran its handler: 99 is 1 dB below full scale.
    EXPECT_NEAR(window->core().engineState().AmpFactor, std::pow(10.0, -1.0 / 20.0), 1e-6);
    EXPECT_EQ(window->ui().UpDown2->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window->ui().UpDown1->toolTip(), QStringLiteral("Change the Amplitude by 1dB"));
    // Disabled with their edit while pulses are off.
    window->ui().Pulses->setText(QStringLiteral("0"));
    window->ui().PulsesUpDown->stepBy(1);
    EXPECT_EQ(window->ui().Pulses->text(), QStringLiteral("0"));
}

TEST_F(WindowParts, HelpOpensThePageOfEachContext) {
    showAndActivate();
    window->ui().Button1->click();
    window->ui().Help1->trigger();
    QTest::keyClick(window->ui().fEdit, Qt::Key_F1);
    // The pages are recorded in the order they were asked for: the button, the menu item, then F1.
    // The key went to an edit field, yet it opens the same page as the menu item.
    EXPECT_EQ(openedHelp, (std::vector<std::string>{"kontext-2.html", "kontext-1.html", "kontext-1.html"}));
    EXPECT_TRUE(
        help::applicationHelpFile().endsWith(QStringLiteral("/share/tovinator/help/Tovinator_de.html")));
    // The pages are shipped beside the program.
    EXPECT_TRUE(QFileInfo::exists(help::contextUrl(1).toLocalFile()))
        << help::contextUrl(1).toLocalFile().toStdString();
}

TEST_F(WindowParts, TheWaveFormListAndItsHelpFollowTheWaveTable) {
    QFile page(help::contextUrl(1).toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(page.readAll());
    // Has to hold before the loop, which addresses the list by each entry's number; a missing row
    // would otherwise only show up as an empty text and a null picture.
    ASSERT_EQ(window->ui().WaveForm->count(), static_cast<int>(waveForms().size()));
    for (const WaveFormInfo& w : waveForms()) {
        SCOPED_TRACE(w.commandName);
        EXPECT_EQ(window->ui().WaveForm->itemText(w.number), QString::fromUtf8(w.listText));
        EXPECT_FALSE(window->ui().WaveForm->itemData(w.number, GlyphRole).value<QPixmap>().isNull());
        // The page is searched as raw text, so the list text, the single space and the kbd element
        // around the command name must match to the character. A new entry in the wave table needs
        // its line in the help page too.
        EXPECT_TRUE(
            help.contains(QStringLiteral("%1 (<kbd>%2</kbd>)")
                              .arg(QString::fromUtf8(w.listText), QString::fromLatin1(w.commandName))))
            << "the help page " << page.fileName().toStdString() << " does not list this wave form";
    }
}

TEST_F(WindowParts, F1OnAHighlightedMenuItemOpensItsContext) {
    showAndActivate();
    // File1 appears twice with different pages, which shows that the highlighted item decides the
    // context and not the menu it is in.
    const std::vector<std::tuple<QMenu*, QAction*, std::string>> cases = {
        {window->ui().File1, window->ui().RunScript1, "kontext-4.html"},
        {window->ui().File1, window->ui().Exit1, "kontext-5.html"},
        {window->ui().About1, window->ui().About2, "kontext-3.html"},
        {window->ui().Recall1, window->ui().OnOff1, "kontext-1.html"},
    };
    for (const auto& [menu, action, page] : cases) {
        openedHelp.clear();
        // popup() returns at once, whereas exec() would block here until the menu closed and the
        // key could never be sent.
        menu->popup(QPoint(10, 10));
        // The menu is copied into the lambda under a new name because C++17 does not let a lambda
        // capture a structured binding directly.
        ASSERT_TRUE(waitFor([m = menu] { return m->isVisible(); }));
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_F1);
        EXPECT_EQ(openedHelp, std::vector<std::string>{page}) << action->objectName().toStdString();
        menu->close();
    }
}

TEST_F(WindowParts, AboutDialogDisablesTheMainWindowUntilItCloses) {
    TAboutBox about(window.get());
    // The window is given a pointer to a local dialog and outlives it, so the pointer is cleared
    // at the end of the test, before the dialog is destroyed.
    window->setAboutBox(&about);
    showAndActivate();
    window->ui().About2->trigger();
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(about.isVisible());
    // The main window is blocked by being disabled, not by modality. That is why trigger() comes
    // back while the dialog is still open and the test can go on to press its buttons.
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.ProductName->text(), QStringLiteral("Tovin Generator"));
    EXPECT_EQ(about.Version->text(), QStringLiteral("Version 3.4"));
    EXPECT_EQ(about.AboutHelp->text(), QStringLiteral("Hilfe"));
    about.AboutHelp->click();
    EXPECT_EQ(openedHelp, std::vector<std::string>{"kontext-8.html"});
    about.OKButton->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(window->isEnabled());
    window->setAboutBox(nullptr);
}

TEST_F(WindowParts, MemoryButtonsCarryStoreAndRenameMenus) {
    const std::vector<std::tuple<QPushButton*, QMenu*, QAction*, QAction*>> popups = {
        {window->ui().Mem1, window->ui().PopupMenu1, window->ui().Store, window->ui().Rename},
        {window->ui().Mem2, window->ui().PopupMenu2, window->ui().Store2, window->ui().Rename1},
        {window->ui().Memory3, window->ui().PopupMenu3, window->ui().Store3, window->ui().Rename2},
        {window->ui().Memory4, window->ui().PopupMenu4, window->ui().Store4, window->ui().Rename3},
    };
    showAndActivate();
    for (const auto& [button, menu, store, rename] : popups) {
        EXPECT_EQ(menu->actions(), (QList<QAction*>{store, rename}));
        EXPECT_EQ(button->toolTip(), QStringLiteral("Recall Stored Sweep Settings (Right-click to Store)"));
        // Emitting the signal stands for the right click; it tests the connection from button to
        // menu without depending on how a mouse event is delivered.
        emit button->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(waitFor([m = menu] { return m->isVisible(); })) << button->objectName().toStdString();
        menu->close();
    }
    for (QLineEdit* e :
         {window->ui().Mem1Edit, window->ui().Mem2Edit, window->ui().Mem3Edit, window->ui().Mem4Edit}) {
        // isHidden() reports the edit's own state, so it holds regardless of whether the window
        // around it is shown. Opening the menus alone must not start a rename.
        EXPECT_TRUE(e->isHidden());
        EXPECT_FALSE(e->isEnabled());
    }
}

TEST_F(WindowParts, ScriptDialogButtonsStopTheToneAndHidingEnablesTheMainWindow) {
    TfrmScript dialog(window.get(), window->core());
    window->setScriptDialog(&dialog);
    EXPECT_EQ(dialog.size(), QSize(202, 81));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);

    // Sets up by hand the state during a script: main window disabled, dialog shown.
    // OnButtonClick() is then called directly, since click() on a disabled button does nothing.
    window->setEnabled(false);
    dialog.setWindowTitle(QStringLiteral("/tmp/demo.tns"));
    dialog.show();
    window->OnButtonClick(); // as the script player does, with the window disabled
    ASSERT_TRUE(waitFor([this] { return window->core().signalRunning(); }));
    // Next ends only the current tone: the dialog stays up and the main window stays disabled, so
    // the script can go on. Esc further down also hides the dialog, and hiding it is what enables
    // the window again.
    dialog.Next->click();
    EXPECT_FALSE(window->core().playing());
    EXPECT_FALSE(window->core().signalRunning());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(window->isEnabled());

    window->core().setSignalRunning(true);    // as a delay line does
    QTest::keyClick(&dialog, Qt::Key_Escape); // Esc is Cancel
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window->core().signalRunning());
    EXPECT_TRUE(window->isEnabled());

    // A sound card failure hides the dialog, which ends the script.
    window->setEnabled(false);
    dialog.show();
    // Makes the next start of the tone fail inside OnButtonClick(). One message is expected, and
    // taking it from the watcher also empties its record.
    sink->failNextOpen("No such device");
    window->OnButtonClick();
    EXPECT_EQ(watcher.take().size(), 1u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(window->isEnabled());
    window->setScriptDialog(nullptr);
}

// The catalogue holds the bare version number; the word "Version" before it in the About dialog is
// not part of this text.
TEST(Catalogue, HoldsTheProgramTexts) {
    EXPECT_EQ(catalogueText(TextId::ProductName), QStringLiteral("Tovin Generator"));
    EXPECT_EQ(catalogueText(TextId::Version), QStringLiteral("3.4"));
    EXPECT_EQ(catalogueText(TextId::Maker), QStringLiteral("Vestrel"));
}

} // namespace
} // namespace tovin::testing
