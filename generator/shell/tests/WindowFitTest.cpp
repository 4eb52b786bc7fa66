// Every text and picture of every window created at start-up shows whole in the font used here:
// each label, check box, button, group title, tab and list item is measured against the
// rectangle the style gives it.
#include "ShellTestSupport.h"

#include "Startup.h"
#include "TfrmScript.h"
#include "WaveFormList.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace tovin::testing {
namespace {

// Shown when its window is: hidden only as a page that is not the current one.
bool shownWith(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return false;
    return true;
}

QString where(const QWidget* w) {
    return w->window()->objectName() + QLatin1Char('/') + w->objectName();
}

// One problem per line: which control, what it needs, what it has.
class FitReport {
public:
    void need(const QWidget* w, const QString& what, QSize needed, QRect room) {
        if (needed.width() > room.width() || needed.height() > room.height())
            m_lines << QStringLiteral("%1 %2: needs %3x%4, has %5x%6")
                           .arg(where(w), what)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    void inside(const QWidget* w, const QString& what, QRect part, QRect whole) {
        if (!whole.contains(part))
            m_lines << QStringLiteral("%1 %2: (%3,%4 %5x%6) outside (%7,%8 %9x%10)")
                           .arg(where(w), what)
                           .arg(part.x())
                           .arg(part.y())
                           .arg(part.width())
                           .arg(part.height())
                           .arg(whole.x())
                           .arg(whole.y())
                           .arg(whole.width())
                           .arg(whole.height());
    }
    std::string text() const { return m_lines.join(QLatin1Char('\n')).toStdString(); }
    bool empty() const { return m_lines.isEmpty(); }

private:
    QStringList m_lines;
};

QSize textSize(const QWidget* w, const QString& text) {
    return QFontMetrics(w->font()).size(Qt::TextShowMnemonic, text);
}

void checkLabel(const QLabel* l, FitReport& report) {
    if (!l->pixmap().isNull()) {
        if (!l->hasScaledContents())
            report.need(l, QStringLiteral("picture"), l->pixmap().deviceIndependentSize().toSize(),
                        l->contentsRect());
        return;
    }
    if (l->text().isEmpty())
        return;
    const int indent = l->indent() > 0 ? l->indent() : 0;
    report.need(l, QLatin1Char('"') + l->text() + QLatin1Char('"'), textSize(l, l->text()) + QSize(indent, 0),
                l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin()));
}

void checkButton(const QAbstractButton* b, FitReport& report) {
    if (b->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const bool isCheck = qobject_cast<const QCheckBox*>(b);
    const QRect room = b->style()->subElementRect(
        isCheck ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, b);
    report.need(b, QLatin1Char('"') + b->text() + QLatin1Char('"'), textSize(b, b->text()), room);
}

void checkGroup(const QGroupBox* g, FitReport& report) {
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.textAlignment = g->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    const QString what = QStringLiteral("title \"") + g->title() + QLatin1Char('"');
    // The style places the title by its advance, as it draws it.
    report.need(
        g, what,
        QSize(QFontMetrics(g->font()).horizontalAdvance(g->title()), QFontMetrics(g->font()).height()),
        label);
    // The title is drawn inside the group's own rectangle; what lies past it is cut off.
    // Drawn within the frame's side lines; what reaches them is cut off.
    report.inside(g, what, label, g->rect().adjusted(1, 0, -1, 0));
}

void checkTabs(const QTabWidget* t, FitReport& report) {
    const QTabBar* bar = t->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const QString what = QStringLiteral("tab \"") + bar->tabText(i) + QLatin1Char('"');
        report.need(t, what, textSize(bar, bar->tabText(i)), bar->tabRect(i));
        report.inside(t, what, bar->tabRect(i), bar->rect());
    }
}

void checkList(const QComboBox* c, FitReport& report) {
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = c->isEditable();
    option.frame = c->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    const auto* wave = qobject_cast<const WaveFormBox*>(c);
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        const QString what = QStringLiteral("item \"") + text + QLatin1Char('"');
        if (!wave) {
            report.need(c, what, textSize(c, text), field);
            continue;
        }
        // Drawn by the window itself, in the closed box and in each row of the open list.
        const QPixmap glyph = c->itemData(i, GlyphRole).value<QPixmap>();
        const int height = c->view()->sizeHintForRow(i);
        for (const QRect& item : {wave->itemRect(), QRect(0, 0, field.width(), height)}) {
            const QString place =
                item.height() == height ? QStringLiteral(" in the list") : QStringLiteral(" closed");
            if (!glyph.isNull())
                report.inside(c, what + QStringLiteral(" glyph") + place,
                              WaveFormDelegate::glyphRect(item, glyph), item);
            const QRect textRect = WaveFormDelegate::textRect(item, glyph, c->font(), text);
            report.inside(c, what + QStringLiteral(" text") + place, textRect, item);
        }
    }
}

TEST(WindowFit, EveryTextAndPictureOfEveryStartUpWindowShowsWhole) {
    ModalWatcher watcher;
    StartupOptions options;
    options.makeBackend = [] { return std::make_unique<OfflineSink>(); };
    // Several devices, so the device list is shown.
    options.devices = [] {
        return std::vector<PlaybackDevice>{{"test:Card A", "Card A"}, {"test:USB", "USB Audio"}};
    };
    options.sleep = [](int) {};
    options.showSplash = false;
    GeneratorStartup startup({}, std::move(options));
    startup.createWindows();
    // The longest progress text a script of a thousand lines shows.
    startup.scriptDialog()->Label1->setText(QStringLiteral("Zeile 1000: repeat"));

    // Shown, so that every control has the size its window gives it.
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QMenu") || window->inherits("QComboBoxPrivateContainer"))
            continue; // menus and list pop-ups size themselves to their items
        windows << window;
        window->show();
    }
    QCoreApplication::processEvents();

    FitReport report;
    for (QWidget* window : windows) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (!shownWith(w, window) || w->objectName() == QLatin1String("btnFlash"))
                continue; // btnFlash lies below the client area by design
            w->ensurePolished();
            if (auto* l = qobject_cast<QLabel*>(w))
                checkLabel(l, report);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                checkButton(b, report);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                checkGroup(g, report);
            else if (auto* t = qobject_cast<QTabWidget*>(w))
                checkTabs(t, report);
            else if (auto* c = qobject_cast<QComboBox*>(w))
                checkList(c, report);
        }
    }
    for (QWidget* window : windows)
        window->hide();
    EXPECT_GE(windows.size(), 3); // the main window, the About dialog and the script dialog at least
    EXPECT_TRUE(report.empty()) << report.text();
}

// A label greys with the control it belongs to: on a disabled page, "Frequenz" is not black.
TEST(WindowFit, LabelsOnADisabledPageGrey) {
    ModalWatcher watcher;
    auto window = std::make_unique<TfrmGenerator>([] {
        GeneratorSetup setup;
        setup.backend = std::make_unique<OfflineSink>();
        setup.devices = {{"test:Card", "Card"}};
        return setup;
    }());
    for (QLabel* label : {window->ui().Label3, window->ui().Label8, window->ui().Label13}) {
        const QColor usable = label->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor greyed = label->palette().color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_EQ(usable, QColor(Qt::black)) << label->objectName().toStdString();
        EXPECT_NE(greyed, usable) << label->objectName().toStdString();
        EXPECT_EQ(greyed, window->palette().color(QPalette::Disabled, QPalette::WindowText))
            << label->objectName().toStdString();
    }
    window->ui().Constant->setEnabled(false);
    EXPECT_FALSE(window->ui().Label3->isEnabled());
}

} // namespace
} // namespace tovin::testing

namespace tovin::testing {
namespace {

// Tab walks only through controls the user can see: btnFlash, below the client area, is left out.
class TabChain : public WindowTest {};

TEST_F(TabChain, TabNeverMovesTheFocusOutOfSight) {
    showAndActivate();
    window->ui().OnButton->setFocus();
    ASSERT_TRUE(waitFor([this] { return window->ui().OnButton->hasFocus(); }));
    int stops = 0;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "after " << i + 1 << " Tabs";
        EXPECT_NE(focus, window->ui().btnFlash);
        const QRect place(focus->mapTo(window.get(), QPoint(0, 0)), focus->size());
        EXPECT_TRUE(window->rect().contains(place))
            << focus->objectName().toStdString() << " after " << i + 1 << " Tabs";
        stops += focus == window->ui().OnButton;
    }
    EXPECT_GE(stops, 1); // the chain comes round again
    // Code still clicks it.
    EXPECT_TRUE(window->ui().btnFlash->isEnabled());
}

} // namespace
} // namespace tovin::testing
