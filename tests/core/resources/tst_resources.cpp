/*
 * Checks the icons, images, animation and style sheets that the program carries in its Qt resource
 * tree, plus the loaders that read them. Sheets are tested in two ways: their text is parsed and
 * each name compared with lists of names Qt knows, and they are applied to real widgets whose
 * messages, received colours and painted pixels are then examined. Probe widgets stand in for the
 * program's own by object name and property, and store what a sheet writes to them. Shared state
 * is the application's style and sheet, reset after each test, and the list of captured messages,
 * cleared before each use. Resources are initialised once, before the first test reads any of
 * them.
 */
#include "resources/CoreResources.h"
#include "resources/ProgramIcons.h"
#include "resources/StyleData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Both roots lie in the resource tree, so what is read below them comes after the
// initCoreResources() calls in initTestCase. The sheets spell out the icon root in full inside
// url(), which addressedImagesLoad checks as a literal prefix.
const QString iconsDir = ":/RC/icons";
const QString stylesDir = ":/RC/styles";

// --------------------------------------------------------------- probes
// Stand-ins with exactly the colour properties and object names that the
// sheets address; each records the colours the style sheet writes.

class ColorProbe : public QWidget
{
public:
    // The object name is what a "#name" selector in a sheet matches, so it has to equal the name
    // in the sheets letter for letter; otherwise no rule reaches the probe and its colour map
    // stays empty.
    explicit ColorProbe(const char* name, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(name);
    }
    // Keyed by property name. An entry appears when the setter runs, even if the colour written is
    // invalid, so the size of the map tells how many properties a sheet addressed, and isValid()
    // on a value tells whether it gave a real colour.
    QMap<QString, QColor> colors;
};

// Makes the getter and setter that a Q_PROPERTY line names, with the property's own name as the
// map key: PROBE_SETTER(errorColor) gives get_errorColor and set_errorColor working on
// colors["errorColor"]. Reading an unset property gives an invalid QColor. The macro needs a
// member called colors in the class or its base, and every Q_PROPERTY of a probe needs a matching
// line or the class does not compile.
#define PROBE_SETTER(p) \
    QColor get_##p() const { return colors.value(#p); } \
    void set_##p(const QColor& c) { colors[#p] = c; }

// Has 36 colour properties, the number colorProperties expects to find written after polishing. A
// property added here must also be set by all four sheets, and the expected count raised with it.
class EditorProbe : public ColorProbe
{
    Q_OBJECT
    Q_PROPERTY(QColor defaultColor READ get_defaultColor WRITE set_defaultColor)
    Q_PROPERTY(QColor commentColor READ get_commentColor WRITE set_commentColor)
    Q_PROPERTY(QColor numberColor READ get_numberColor WRITE set_numberColor)
    Q_PROPERTY(QColor stringColor READ get_stringColor WRITE set_stringColor)
    Q_PROPERTY(QColor operatorColor READ get_operatorColor WRITE set_operatorColor)
    Q_PROPERTY(QColor identifierColor READ get_identifierColor WRITE set_identifierColor)
    Q_PROPERTY(QColor keywordColor READ get_keywordColor WRITE set_keywordColor)
    Q_PROPERTY(QColor keyword2Color READ get_keyword2Color WRITE set_keyword2Color)
    Q_PROPERTY(QColor keyword3Color READ get_keyword3Color WRITE set_keyword3Color)
    Q_PROPERTY(QColor keyword4Color READ get_keyword4Color WRITE set_keyword4Color)
    Q_PROPERTY(QColor keyword5Color READ get_keyword5Color WRITE set_keyword5Color)
    Q_PROPERTY(QColor preprocessorColor READ get_preprocessorColor WRITE set_preprocessorColor)
    Q_PROPERTY(QColor errorColor READ get_errorColor WRITE set_errorColor)
    Q_PROPERTY(QColor warningColor READ get_warningColor WRITE set_warningColor)
    Q_PROPERTY(QColor okColor READ get_okColor WRITE set_okColor)
    Q_PROPERTY(QColor backgroundColor READ get_backgroundColor WRITE set_backgroundColor)
    Q_PROPERTY(QColor selectionColor READ get_selectionColor WRITE set_selectionColor)
    Q_PROPERTY(QColor currentLineColor READ get_currentLineColor WRITE set_currentLineColor)
    Q_PROPERTY(QColor scintillaEdgeColor READ get_scintillaEdgeColor WRITE set_scintillaEdgeColor)
    Q_PROPERTY(QColor scintillaPaperColor READ get_scintillaPaperColor WRITE set_scintillaPaperColor)
    Q_PROPERTY(QColor scintillaMarginColor READ get_scintillaMarginColor WRITE set_scintillaMarginColor)
    Q_PROPERTY(QColor scintillaCurrentLineColor READ get_scintillaCurrentLineColor WRITE set_scintillaCurrentLineColor)
    Q_PROPERTY(QColor scintillaControlCharColor READ get_scintillaControlCharColor WRITE set_scintillaControlCharColor)
    Q_PROPERTY(QColor scintillaIndentGuideColor READ get_scintillaIndentGuideColor WRITE set_scintillaIndentGuideColor)
    Q_PROPERTY(QColor scintillaUrlHighlightColor READ get_scintillaUrlHighlightColor WRITE set_scintillaUrlHighlightColor)
    Q_PROPERTY(QColor scintillaOccurrencesHighlightColor READ get_scintillaOccurrencesHighlightColor WRITE set_scintillaOccurrencesHighlightColor)
    Q_PROPERTY(QColor scintillaDisabledBackgroundColor READ get_scintillaDisabledBackgroundColor WRITE set_scintillaDisabledBackgroundColor)
    Q_PROPERTY(QColor scintillaDisabledForegroundColor READ get_scintillaDisabledForegroundColor WRITE set_scintillaDisabledForegroundColor)
    Q_PROPERTY(QColor scintillaFoldingColor READ get_scintillaFoldingColor WRITE set_scintillaFoldingColor)
    Q_PROPERTY(QColor scintillaFoldingBackColor READ get_scintillaFoldingBackColor WRITE set_scintillaFoldingBackColor)
    Q_PROPERTY(QColor scintillaCurrentFoldingColor READ get_scintillaCurrentFoldingColor WRITE set_scintillaCurrentFoldingColor)
    Q_PROPERTY(QColor scintillaLineNumberColor READ get_scintillaLineNumberColor WRITE set_scintillaLineNumberColor)
    Q_PROPERTY(QColor scintillaLineNumberAreaColor READ get_scintillaLineNumberAreaColor WRITE set_scintillaLineNumberAreaColor)
    Q_PROPERTY(QColor scintillaCaretColor READ get_scintillaCaretColor WRITE set_scintillaCaretColor)
    Q_PROPERTY(QColor scintillaFoldingMarginColor READ get_scintillaFoldingMarginColor WRITE set_scintillaFoldingMarginColor)
    Q_PROPERTY(QColor scintillaFoldingMarginHighColor READ get_scintillaFoldingMarginHighColor WRITE set_scintillaFoldingMarginHighColor)
public:
    // Object name for the sheets' editor rules; the C++ class name differs and plays no part in an
    // object name match.
    explicit EditorProbe(QWidget* parent = nullptr) : ColorProbe("SCodeEditor", parent) {}
    PROBE_SETTER(defaultColor)
    PROBE_SETTER(commentColor)
    PROBE_SETTER(numberColor)
    PROBE_SETTER(stringColor)
    PROBE_SETTER(operatorColor)
    PROBE_SETTER(identifierColor)
    PROBE_SETTER(keywordColor)
    PROBE_SETTER(keyword2Color)
    PROBE_SETTER(keyword3Color)
    PROBE_SETTER(keyword4Color)
    PROBE_SETTER(keyword5Color)
    PROBE_SETTER(preprocessorColor)
    PROBE_SETTER(errorColor)
    PROBE_SETTER(warningColor)
    PROBE_SETTER(okColor)
    PROBE_SETTER(backgroundColor)
    PROBE_SETTER(selectionColor)
    PROBE_SETTER(currentLineColor)
    PROBE_SETTER(scintillaEdgeColor)
    PROBE_SETTER(scintillaPaperColor)
    PROBE_SETTER(scintillaMarginColor)
    PROBE_SETTER(scintillaCurrentLineColor)
    PROBE_SETTER(scintillaControlCharColor)
    PROBE_SETTER(scintillaIndentGuideColor)
    PROBE_SETTER(scintillaUrlHighlightColor)
    PROBE_SETTER(scintillaOccurrencesHighlightColor)
    PROBE_SETTER(scintillaDisabledBackgroundColor)
    PROBE_SETTER(scintillaDisabledForegroundColor)
    PROBE_SETTER(scintillaFoldingColor)
    PROBE_SETTER(scintillaFoldingBackColor)
    PROBE_SETTER(scintillaCurrentFoldingColor)
    PROBE_SETTER(scintillaLineNumberColor)
    PROBE_SETTER(scintillaLineNumberAreaColor)
    PROBE_SETTER(scintillaCaretColor)
    PROBE_SETTER(scintillaFoldingMarginColor)
    PROBE_SETTER(scintillaFoldingMarginHighColor)
};

// Six colours, looked up by colorProperties in the order default, error, warning, info,
// completion, command. That order lives in the test's own name list, not in the declarations here.
class ConsoleProbe : public ColorProbe
{
    Q_OBJECT
    Q_PROPERTY(QColor defaultColor READ get_defaultColor WRITE set_defaultColor)
    Q_PROPERTY(QColor errorColor READ get_errorColor WRITE set_errorColor)
    Q_PROPERTY(QColor warningColor READ get_warningColor WRITE set_warningColor)
    Q_PROPERTY(QColor infoColor READ get_infoColor WRITE set_infoColor)
    Q_PROPERTY(QColor completionColor READ get_completionColor WRITE set_completionColor)
    Q_PROPERTY(QColor commandColor READ get_commandColor WRITE set_commandColor)
public:
    // faultySheetsAreNoticed addresses this same object name with a property that is not declared
    // above, and relies on the gallery holding such a probe.
    explicit ConsoleProbe(QWidget* parent = nullptr) : ColorProbe("TclConsole", parent) {}
    PROBE_SETTER(defaultColor)
    PROBE_SETTER(errorColor)
    PROBE_SETTER(warningColor)
    PROBE_SETTER(infoColor)
    PROBE_SETTER(completionColor)
    PROBE_SETTER(commandColor)
};

// Its 23 colours must all arrive valid from each sheet, unlike the editor's, where seven are
// expected to be invalid.
class SceneProbe : public ColorProbe
{
    Q_OBJECT
    Q_PROPERTY(QColor sceneBackgroundColor READ get_sceneBackgroundColor WRITE set_sceneBackgroundColor)
    Q_PROPERTY(QColor gridBaseColor READ get_gridBaseColor WRITE set_gridBaseColor)
    Q_PROPERTY(QColor gridSecondaryColor READ get_gridSecondaryColor WRITE set_gridSecondaryColor)
    Q_PROPERTY(QColor selectionFrameColor READ get_selectionFrameColor WRITE set_selectionFrameColor)
    Q_PROPERTY(QColor legendColor READ get_legendColor WRITE set_legendColor)
    Q_PROPERTY(QColor fpgaBaseColor READ get_fpgaBaseColor WRITE set_fpgaBaseColor)
    Q_PROPERTY(QColor fpgaFrameColor READ get_fpgaFrameColor WRITE set_fpgaFrameColor)
    Q_PROPERTY(QColor cellBaseColor READ get_cellBaseColor WRITE set_cellBaseColor)
    Q_PROPERTY(QColor cellFilledColor READ get_cellFilledColor WRITE set_cellFilledColor)
    Q_PROPERTY(QColor cellUneditableBaseColor READ get_cellUneditableBaseColor WRITE set_cellUneditableBaseColor)
    Q_PROPERTY(QColor cellUneditableFilledColor READ get_cellUneditableFilledColor WRITE set_cellUneditableFilledColor)
    Q_PROPERTY(QColor cellAvailableBaseColor READ get_cellAvailableBaseColor WRITE set_cellAvailableBaseColor)
    Q_PROPERTY(QColor cellAvailableFilledColor READ get_cellAvailableFilledColor WRITE set_cellAvailableFilledColor)
    Q_PROPERTY(QColor cellFrameBaseColor READ get_cellFrameBaseColor WRITE set_cellFrameBaseColor)
    Q_PROPERTY(QColor cellFrameSelectedColor READ get_cellFrameSelectedColor WRITE set_cellFrameSelectedColor)
    Q_PROPERTY(QColor cellFrameUneditableBaseColor READ get_cellFrameUneditableBaseColor WRITE set_cellFrameUneditableBaseColor)
    Q_PROPERTY(QColor cellFrameUneditableSelectedColor READ get_cellFrameUneditableSelectedColor WRITE set_cellFrameUneditableSelectedColor)
    Q_PROPERTY(QColor cellFrameAvailableBaseColor READ get_cellFrameAvailableBaseColor WRITE set_cellFrameAvailableBaseColor)
    Q_PROPERTY(QColor cellFrameAvailableSelectedColor READ get_cellFrameAvailableSelectedColor WRITE set_cellFrameAvailableSelectedColor)
    Q_PROPERTY(QColor wireSourceColor READ get_wireSourceColor WRITE set_wireSourceColor)
    Q_PROPERTY(QColor wireDrainColor READ get_wireDrainColor WRITE set_wireDrainColor)
    Q_PROPERTY(QColor wireSourceSelectedColor READ get_wireSourceSelectedColor WRITE set_wireSourceSelectedColor)
    Q_PROPERTY(QColor wireDrainSelectedColor READ get_wireDrainSelectedColor WRITE set_wireDrainSelectedColor)
public:
    // The selector name for all drawing colours is plainly "Scene"; the legend and the hint are
    // separate widgets with names of their own in the gallery.
    explicit SceneProbe(QWidget* parent = nullptr) : ColorProbe("Scene", parent) {}
    PROBE_SETTER(sceneBackgroundColor)
    PROBE_SETTER(gridBaseColor)
    PROBE_SETTER(gridSecondaryColor)
    PROBE_SETTER(selectionFrameColor)
    PROBE_SETTER(legendColor)
    PROBE_SETTER(fpgaBaseColor)
    PROBE_SETTER(fpgaFrameColor)
    PROBE_SETTER(cellBaseColor)
    PROBE_SETTER(cellFilledColor)
    PROBE_SETTER(cellUneditableBaseColor)
    PROBE_SETTER(cellUneditableFilledColor)
    PROBE_SETTER(cellAvailableBaseColor)
    PROBE_SETTER(cellAvailableFilledColor)
    PROBE_SETTER(cellFrameBaseColor)
    PROBE_SETTER(cellFrameSelectedColor)
    PROBE_SETTER(cellFrameUneditableBaseColor)
    PROBE_SETTER(cellFrameUneditableSelectedColor)
    PROBE_SETTER(cellFrameAvailableBaseColor)
    PROBE_SETTER(cellFrameAvailableSelectedColor)
    PROBE_SETTER(wireSourceColor)
    PROBE_SETTER(wireDrainColor)
    PROBE_SETTER(wireSourceSelectedColor)
    PROBE_SETTER(wireDrainSelectedColor)
};

// Derives from QTreeWidget so that rules for tree views apply to it too. ColorProbe is already a
// QWidget and cannot be a second base, so the object name and the colour map are repeated here.
class ProjectsTreeProbe : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor inaccessibleForegroundColor READ get_inaccessibleForegroundColor WRITE set_inaccessibleForegroundColor)
public:
    // Sets the name itself, as there is no ColorProbe constructor to do it.
    explicit ProjectsTreeProbe(QWidget* parent = nullptr) : QTreeWidget(parent)
    {
        setObjectName("ProjectsTree");
    }
    // Must be called colors, because PROBE_SETTER on the next line expands to code that uses that
    // name.
    QMap<QString, QColor> colors;
    PROBE_SETTER(inaccessibleForegroundColor)
};

// The sheets select this class by name and its "textIsCorrect" property.
class SpinBoxWithCorrectState : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(bool textIsCorrect READ textIsCorrect)
public:
    using QSpinBox::QSpinBox;
    // Read by the style sheet engine through the property system when a selector such as
    // [textIsCorrect="false"] is matched. There is no WRITE function, so tests change the state
    // through setCorrect().
    bool textIsCorrect() const { return correct; }
    // Changes the state and makes the sheet notice it. Qt matches property selectors when a widget
    // is polished, so a changed value alone would leave the old look in place.
    void setCorrect(bool c)
    {
        // Set before the polishing below, which reads the new value through the property.
        correct = c;
        // Drops the look computed for the old value; polish() then matches the rules afresh.
        style()->unpolish(this);
        style()->polish(this);
    }

private:
    // Starts as correct, so the spin box in the gallery shows the unmarked look until
    // setCorrect(false) is called.
    bool correct = true;
};

// --------------------------------------------------------------- helpers

QStringList captured;
// Message handler that stores warnings and worse in captured. A handler is a plain function
// without a context pointer, which is why the list is a variable at namespace level. Debug and
// info messages are dropped and not passed on to the previous handler.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // The offscreen platform's own notice about shown windows is no fault.
    if (type != QtDebugMsg && type != QtInfoMsg && !msg.contains("propagateSizeHints"))
        captured << msg;
}

// Reads a whole file as UTF-8. A file that cannot be opened gives a null string, which callers
// cannot tell from an empty file by isEmpty(); builtInStyles and sheetsUseKnownNames check for
// that, so a missing sheet shows up there.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Puts a built-in sheet on the whole application, for example "Dark" from :/RC/styles/Dark.qss.
// Call it before the widgets under test are polished: qproperty- values are written once, at
// polishing, so a probe polished earlier would not get this sheet's colours.
void applySheet(const QString& name)
{
    // A fixed base style keeps the painted result independent of the desktop's default style.
    // QApplication takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    qApp->setStyleSheet(readAll(stylesDir + "/" + name + ".qss"));
}

// Short form for the expected colours in the data tables; alpha is 255.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Text form used for comparing, so that a failed QCOMPARE prints readable colours: (200, 128, 0)
// becomes "rgb(200, 128, 0)". Alpha is left out and so does not take part in the comparison.
// invalidFieldsAreMarked parses this format back into numbers, so a change to the layout must be
// made there too.
QString colorText(const QColor& c)
{
    return c.isValid() ? QString("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue())
                       : QString("invalid");
}

// Every widget class and object name that the sheets address, with content
// that makes the styled sub-controls appear.
std::unique_ptr<QWidget> buildGallery()
{
    // Root owns the whole gallery: adding a widget to the layout, or a layout to a widget, gives
    // it a parent under root, so the raw pointers below need no delete.
    auto root = std::make_unique<QWidget>();
    root->resize(900, 1400);
    auto* lay = new QVBoxLayout(root.get());

    // The menu holds one entry of each kind that sheets style apart: plain, checked, separator,
    // submenu and disabled.
    auto* bar = new QMenuBar;
    QMenu* menu = bar->addMenu("File");
    menu->addAction("Open");
    QAction* checkable = menu->addAction("Checked");
    checkable->setCheckable(true);
    checkable->setChecked(true);
    menu->addSeparator();
    menu->addMenu("Recent")->addAction("x");
    menu->addAction("Disabled")->setEnabled(false);
    lay->addWidget(bar);

    auto* tools = new QToolBar;
    tools->addAction("Run");
    tools->addSeparator();
    auto* toolButton = new QToolButton;
    // The menu is given the tool button as parent because setMenu() does not take ownership. The
    // parent also lets findChildren() in warningsOfSheet reach it from the gallery.
    toolButton->setMenu(new QMenu(toolButton));
    // The two popup modes bring out different sub-controls: this one a separate menu button beside
    // the tool button, the instant one below just a menu indicator.
    toolButton->setPopupMode(QToolButton::MenuButtonPopup);
    tools->addWidget(toolButton);
    auto* instant = new QToolButton;
    instant->setMenu(new QMenu(instant));
    instant->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(instant);
    lay->addWidget(tools);

    auto* push = new QPushButton("Push");
    // Gives the button the :default pseudo-state; the following two buttons add the menu indicator
    // and :disabled.
    push->setDefault(true);
    lay->addWidget(push);
    auto* withMenu = new QPushButton("Menu");
    withMenu->setMenu(new QMenu(withMenu));
    lay->addWidget(withMenu);
    auto* disabled = new QPushButton("Disabled");
    disabled->setEnabled(false);
    lay->addWidget(disabled);

    auto* check = new QCheckBox("Check");
    check->setTristate(true);
    // The partial state is what :indeterminate rules match; the next check box covers :checked.
    check->setCheckState(Qt::PartiallyChecked);
    lay->addWidget(check);
    auto* checked = new QCheckBox("Checked");
    checked->setChecked(true);
    lay->addWidget(checked);
    auto* radio = new QRadioButton("Radio");
    radio->setChecked(true);
    lay->addWidget(radio);
    // Leaves one radio button unchecked beside the checked one, so both indicator images are
    // drawn.
    lay->addWidget(new QRadioButton("Radio 2"));

    auto* combo = new QComboBox;
    combo->addItems({"a", "b"});
    lay->addWidget(combo);
    auto* editable = new QComboBox;
    // An editable box has an embedded line edit and matches :editable, so it takes different rules
    // from the plain one above.
    editable->setEditable(true);
    lay->addWidget(editable);
    lay->addWidget(new QSpinBox);
    lay->addWidget(new QDoubleSpinBox);
    lay->addWidget(new QLineEdit("text"));
    lay->addWidget(new QTextEdit("text"));
    lay->addWidget(new QPlainTextEdit("text"));

    auto* group = new QGroupBox("Group");
    // A title indicator exists when the group box can be checked, and a sheet may style it.
    group->setCheckable(true);
    group->setLayout(new QVBoxLayout);
    group->layout()->addWidget(new QLabel("inside"));
    lay->addWidget(group);

    auto* tabs = new QTabWidget;
    tabs->setTabsClosable(true);
    tabs->setUsesScrollButtons(true);
    // Eight tabs do not fit into 200 pixels, so the tab bar has to show its scroll buttons; the
    // closable setting adds the close buttons.
    tabs->setMaximumWidth(200);
    for (int i = 0; i < 8; ++i)
        tabs->addTab(new QWidget, QString("Tab number %1").arg(i));
    lay->addWidget(tabs);

    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({"Name", "Value"});
    // A parent with an expanded child makes the tree draw branches in their open form. The child
    // also carries a check box in column 0 and is the current item, which covers item indicators
    // and the selected state.
    auto* item = new QTreeWidgetItem(tree, {"parent", "1"});
    auto* child = new QTreeWidgetItem(item, {"child", "2"});
    child->setCheckState(0, Qt::Checked);
    item->setExpanded(true);
    tree->setCurrentItem(child);
    lay->addWidget(tree);
    auto* list = new QListWidget;
    list->addItems({"one", "two"});
    list->setCurrentRow(0);
    lay->addWidget(list);
    // Free-standing bars in both directions, since the scroll bars inside the views above appear
    // just when their content needs them.
    lay->addWidget(new QScrollBar(Qt::Horizontal));
    lay->addWidget(new QScrollBar(Qt::Vertical));

    // Widgets that the sheets address by object name. The name doubles as the text so that there
    // is something to paint. A new "#name" rule in a sheet needs an entry in one of these lists,
    // or the warning test will not exercise it.
    for (const char* name : {"AboutIconLabel", "AboutNameLabel", "AboutDescriptionLabel",
                             "AboutCopyrightLabel", "AboutCopyrightInfoLabel", "FontPreviewLabel",
                             "SelectedChipLabel", "SceneHintWidget"}) {
        auto* label = new QLabel(name);
        label->setObjectName(name);
        lay->addWidget(label);
    }
    for (const char* name : {"AboutVersionLabel", "AboutSiteButton", "AboutMailButton",
                             "AboutTeamButton", "AboutToolButton", "ErrorsListErrorFilterButton",
                             "ErrorsListWarningFilterButton", "ErrorsListInfoFilterButton",
                             "OptionSwitch", "RunSettingsButton"}) {
        auto* button = new QPushButton(name);
        button->setObjectName(name);
        // Makes four of these buttons checkable: the three whose names contain "Filter" and
        // "OptionSwitch". QByteArray is used because comparing the bare const char* would compare
        // addresses.
        button->setCheckable(QByteArray(name).contains("Filter") || QByteArray(name) == "OptionSwitch");
        lay->addWidget(button);
    }
    auto* copyright = new QWidget;
    copyright->setObjectName("AboutCopyrightWidget");
    lay->addWidget(copyright);
    auto* chips = new QTreeWidget;
    chips->setObjectName("ChipWindow");
    // One item, so that item rules under this object name have something to apply to.
    new QTreeWidgetItem(chips, {"chip"});
    lay->addWidget(chips);
    auto* legend = new QWidget;
    legend->setObjectName("SceneLegendWidget");
    legend->setLayout(new QVBoxLayout);
    // A child label lets descendant rules below the legend match as well.
    legend->layout()->addWidget(new QLabel("Scale"));
    lay->addWidget(legend);
    auto* option = new QLineEdit;
    option->setObjectName("optionWithTextField");
    // A dynamic property, not declared by QLineEdit; sheets can select on it like on a declared
    // one. It is set before the widget is polished, so the rule for the marked state applies from
    // the start.
    option->setProperty("isEmptyAndEnabled", true);
    lay->addWidget(option);
    lay->addWidget(new SpinBoxWithCorrectState);
    lay->addWidget(new EditorProbe);
    lay->addWidget(new ConsoleProbe);
    lay->addWidget(new SceneProbe);
    lay->addWidget(new ProjectsTreeProbe);
    // A dialog is a window of its own, so it is left out of the layout and stays hidden. Root is
    // still its parent, which both deletes it and lets warningsOfSheet find it by name.
    auto* loading = new QDialog(root.get());
    loading->setObjectName("LoadingWidget");
    return root;
}

// Warnings while `sheet` is applied to the application and every addressed
// widget is polished and painted.
QStringList warningsOfSheet(const QString& sheet)
{
    // Built before the handler is installed and the list cleared, so messages from constructing
    // the widgets do not count against the sheet.
    auto gallery = buildGallery();
    captured.clear();
    // No check that could return early stands between here and the restore below; one added here
    // would leave the capturing handler installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    qApp->setStyleSheet(sheet);
    gallery->show();
    // Lets the show, layout and polish events run while messages are still being captured.
    QCoreApplication::processEvents();
    // Paints the root and the children inside it. Menus and the dialog are windows of their own
    // and are not part of this picture, so they are grabbed one by one below.
    gallery->grab();
    for (QMenu* menu : gallery->findChildren<QMenu*>()) {
        // Menus are not shown, so polishing them is asked for outright before they are painted.
        menu->ensurePolished();
        menu->grab();
    }
    gallery->findChild<QDialog*>("LoadingWidget")->grab();
    qInstallMessageHandler(previous);
    return captured;
}

// Property names, pseudo-states and sub-controls that Qt's style sheets know;
// anything else is silently ignored by Qt, so a typo would go unnoticed.
const QSet<QString>& knownProperties()
{
    // Built at the first call and kept. A sheet that starts to use another property needs its name
    // added here, but qproperty- names do not belong in the list: they depend on the widget, and
    // unknownNames skips them.
    static const QSet<QString> names = {
        "alternate-background-color", "background", "background-color", "background-image",
        "background-repeat", "background-position", "background-attachment", "background-clip",
        "background-origin", "border", "border-top", "border-right", "border-bottom",
        "border-left", "border-color", "border-top-color", "border-right-color",
        "border-bottom-color", "border-left-color", "border-image", "border-radius",
        "border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius",
        "border-bottom-left-radius", "border-style", "border-top-style", "border-right-style",
        "border-bottom-style", "border-left-style", "border-width", "border-top-width",
        "border-right-width", "border-bottom-width", "border-left-width", "bottom",
        "button-layout", "color", "dialogbuttonbox-buttons-have-icons", "font", "font-family",
        "font-size", "font-style", "font-weight", "gridline-color", "height", "icon", "icon-size",
        "image", "image-position", "left", "lineedit-password-character",
        "lineedit-password-mask-delay", "margin", "margin-top", "margin-right", "margin-bottom",
        "margin-left", "max-height", "max-width", "messagebox-text-interaction-flags",
        "min-height", "min-width", "opacity", "outline", "outline-color", "outline-offset",
        "outline-style", "outline-radius", "padding", "padding-top", "padding-right",
        "padding-bottom", "padding-left", "paint-alternating-row-colors-for-empty-area",
        "placeholder-text-color", "position", "right", "selection-background-color",
        "selection-color", "show-decoration-selected", "spacing", "subcontrol-origin",
        "subcontrol-position", "titlebar-show-tooltips-on-buttons", "widget-animation-duration",
        "text-align", "text-decoration", "top", "width"};
    return names;
}

const QSet<QString>& knownPseudoStates()
{
    // Names stand without the colon and without "!", in the form that unknownNames captures, so
    // "hover" covers both :hover and :!hover.
    static const QSet<QString> names = {
        "active", "adjoins-item", "alternate", "bottom", "checked", "closable", "closed",
        "default", "disabled", "editable", "edit-focus", "enabled", "exclusive", "first", "flat",
        "floatable", "focus", "has-children", "has-siblings", "horizontal", "hover",
        "indeterminate", "last", "left", "maximized", "middle", "minimized", "movable",
        "no-frame", "non-exclusive", "off", "on", "only-one", "open", "next-selected", "pressed",
        "previous-selected", "read-only", "right", "selected", "top", "unchecked", "vertical",
        "window"};
    return names;
}

const QSet<QString>& knownSubControls()
{
    // Names stand without the double colon. Some, such as "icon", are property names too, and each
    // list is consulted just for its own position in a rule.
    static const QSet<QString> names = {
        "add-line", "add-page", "branch", "chunk", "close-button", "corner", "down-arrow",
        "down-button", "drop-down", "float-button", "groove", "indicator", "handle", "icon",
        "item", "left-arrow", "left-corner", "menu-arrow", "menu-button", "menu-indicator",
        "right-arrow", "pane", "right-corner", "scroller", "section", "separator", "sub-line",
        "sub-page", "tab", "tab-bar", "tear", "tearoff", "text", "title", "up-arrow", "up-button"};
    return names;
}

// Names in `text` that Qt's style sheets do not know.
QStringList unknownNames(QString text)
{
    // Comments go first, as they may contain braces, colons or semicolons that would be read as
    // rules. The match is lazy, so it ends at the first closing mark and keeps the text between
    // two comments.
    text.remove(QRegularExpression("/\\*.*?\\*/", QRegularExpression::DotMatchesEverythingOption));
    QStringList problems;
    // Takes one flat rule at a time: group 1 is the selector list, group 2 the declarations.
    // Neither group may contain a brace, so a rule without its closing brace does not match and is
    // not examined; sheetsUseKnownNames compares the brace counts for that reason before it calls
    // this.
    const QRegularExpression rule("([^{}]*)\\{([^{}]*)\\}");
    for (auto m = rule.globalMatch(text); m.hasNext();) {
        const auto r = m.next();
        QString selectors = r.captured(1);
        // Attribute selectors such as [textIsCorrect="false"] are cut out, so that nothing inside
        // the brackets is taken for a pseudo-state.
        selectors.remove(QRegularExpression("\\[[^\\]]*\\]"));
        const QRegularExpression sub("::([A-Za-z-]+)");
        for (auto s = sub.globalMatch(selectors); s.hasNext();) {
            const QString name = s.next().captured(1);
            if (!knownSubControls().contains(name))
                problems << "sub-control " + name;
        }
        // The sub-controls must go before pseudo-states are searched. In
        // "QCheckBox::indicator:!hover" the next pattern would otherwise match the second colon
        // and report "indicator" as an unknown state; with it removed, "QCheckBox:!hover" is left
        // and gives "hover".
        selectors.remove(sub);
        const QRegularExpression pseudo(":!?([A-Za-z-]+)");
        for (auto s = pseudo.globalMatch(selectors); s.hasNext();) {
            const QString name = s.next().captured(1);
            if (!knownPseudoStates().contains(name))
                problems << "pseudo-state " + name;
        }
        for (const QString& decl : r.captured(2).split(';', Qt::SkipEmptyParts)) {
            // The text after the last semicolon is usually just a line break, which is not an
            // empty part for split() and has to be skipped here.
            if (decl.trimmed().isEmpty())
                continue;
            // Takes the text before the first colon, so a value with colons of its own does no
            // harm: "image: url(:/RC/icons/Down.png)" gives "image".
            const QString name = decl.section(':', 0, 0).trimmed();
            if (!name.startsWith("qproperty-") && !knownProperties().contains(name))
                problems << "property " + name;
        }
    }
    // Holds one entry per use, not per name, so a typo repeated in three rules is listed three
    // times.
    return problems;
}

// Fingerprint of a pixmap's content, used to tell whether two images show the same picture.
QByteArray imageHash(const QPixmap& pixmap)
{
    // Brings all images to one pixel layout, as equal pictures in different formats would
    // otherwise differ in their bytes. At four bytes per pixel the lines have no padding, so the
    // hash covers pixel data alone.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    return hash.result();
}

// Drives the per-sheet tests and the search for image paths. A new sheet has to be added here, in
// the expected list of builtInStyles, and in the rows of colorProperties_data and
// invalidFieldsAreMarked_data.
const QStringList sheetNames = {"Fusion", "Light", "Dark", "Dark Neon"};

}   // namespace

// Each test sets up the sheet it needs itself, so the tests do not depend on one another's order;
// they share just the initialised resources and the reset in cleanup().
class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before all tests and their data functions, some of which already read sheets from the
    // resources.
    void initTestCase()
    {
        initCoreResources();
        initCoreResources();   // a second call is harmless
    }

    // Runs after each test, passed or failed, so the sheet of one test does not style the widgets
    // of the next.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
    }

    // All members load from the real resource tree; the table covers every
    // member of the record once, in declared order.
    void everyIconLoads()
    {
        const QVector<ProgramIconFile>& files = programIconFiles();
        QCOMPARE(files.size(), 100);
        // Together with the address check in the loop this proves the table complete: 100 members,
        // each directly behind the one before, fill a record of exactly 100 pixmaps. A member
        // added to the record but not to the table breaks this line.
        QCOMPARE(sizeof(ProgramIcons), 100 * sizeof(QPixmap));
        // The loader returns a record that the caller owns.
        std::unique_ptr<ProgramIcons> icons(loadProgramIcons(iconsDir));
        QVERIFY(icons);
        // A record not filled by the loader, to show that each member starts out null and that a
        // loaded pixmap really comes from the loader.
        const ProgramIcons blank;
        const QPixmap* previous = nullptr;
        // Maps a picture's hash to the image name it was first seen under.
        QHash<QByteArray, QString> seen;
        for (const ProgramIconFile& f : files) {
            const QPixmap& pixmap = icons.get()->*f.member;
            QVERIFY2(!pixmap.isNull(), f.image);
            QVERIFY2((blank.*f.member).isNull(), f.image);
            QVERIFY2(pixmap.width() >= 32 && pixmap.width() == pixmap.height(), f.image);
            const QPixmap* here = &(icons.get()->*f.member);
            // Pointers to neighbouring members differ by one pixmap, so this fails when the table
            // skips, repeats or swaps members.
            QVERIFY2(previous == nullptr || here == previous + 1, f.image);
            previous = here;
            // Distinct artwork: only members naming the same image share it.
            const QByteArray hash = imageHash(pixmap);
            // A known hash is accepted when the name is the same too, as with two members sharing
            // one image; the same picture under two names fails.
            QVERIFY2(!seen.contains(hash) || seen.value(hash) == f.image,
                     qPrintable(QString("%1 looks like %2").arg(f.image, seen.value(hash))));
            seen.insert(hash, f.image);
        }
        // These two members are meant to share a picture. The two lines after it pin the warning
        // member to WarningT.png and not to the similarly named Warning.png.
        QCOMPARE(imageHash(icons->del), imageHash(icons->unmap));
        QCOMPARE(imageHash(icons->warning), imageHash(QPixmap(iconsDir + "/WarningT.png")));
        QVERIFY(imageHash(icons->warning) != imageHash(QPixmap(iconsDir + "/Warning.png")));
    }

    // An absent or unreadable image costs its own member and nothing else: the loader still
    // returns a record, in which that member is null.
    void missingImagesLeaveNullMembers()
    {
        QTemporaryDir dir;
        // The folder gets one good image and one with the right name but no PNG data, so the
        // missing and the broken case are both covered.
        QVERIFY(QFile::copy(iconsDir + "/Save.png", dir.filePath("Save.png")));
        QFile broken(dir.filePath("Open.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a png");
        broken.close();

        std::unique_ptr<ProgramIcons> icons(loadProgramIcons(dir.path()));
        QVERIFY(icons);
        QVERIFY(!icons->save.isNull());
        QVERIFY(icons->open.isNull());
        int loaded = 0;
        for (const ProgramIconFile& f : programIconFiles())
            loaded += !(icons.get()->*f.member).isNull();
        // Exactly one member, save, is filled. It also means that no other member of the table is
        // read from Save.png.
        QCOMPARE(loaded, 1);

        // A folder that does not exist is treated like an empty one: a record comes back, not a
        // null pointer.
        std::unique_ptr<ProgramIcons> none(loadProgramIcons(dir.filePath("missing")));
        QVERIFY(none);
        QVERIFY(none->tcl.isNull());
    }

    // Images that sheets and windows address by full path.
    void addressedImagesLoad_data()
    {
        QTest::addColumn<QString>("path");
        // A set, because the sheets share many images and each path should give one row.
        QSet<QString> paths;
        for (const char* name : {"mark", "RadioButton", "RadioButtonSelected", "Down", "Up", "Delete",
                                 "Prev", "Next", "TerrantSplash", "icon", "wq-icon", "Warning"})
            paths << iconsDir + "/" + name + ".png";
        for (const QString& sheet : sheetNames) {
            const QString text = readAll(stylesDir + "/" + sheet + ".qss");
            // Captures what stands between the brackets of url(). Quotes would be captured as part
            // of the path and fail the prefix check in the test, so the sheets have to write their
            // paths without them.
            const QRegularExpression url("url\\(([^)]*)\\)");
            for (auto m = url.globalMatch(text); m.hasNext();)
                paths << m.next().captured(1).trimmed();
        }
        // The order of a QSet is not fixed; sorting gives the rows the same order in each run.
        QStringList sorted = paths.values();
        sorted.sort();
        for (const QString& p : sorted)
            QTest::newRow(qPrintable(p)) << p;
    }

    void addressedImagesLoad()
    {
        QFETCH(QString, path);
        // Pins the path to the resource tree, so that an image found by chance in the file system
        // does not pass.
        QVERIFY(path.startsWith(":/RC/icons/"));
        QVERIFY(!QPixmap(path).isNull());
    }

    // The splash is shown with its mask: transparent corners, opaque middle.
    void splashHasTransparentCorners()
    {
        const QImage splash(iconsDir + "/TerrantSplash.png", "PNG");
        QVERIFY(splash.width() >= 300);
        QVERIFY(splash.hasAlphaChannel());
        // One corner pixel must be fully transparent and the centre fully opaque, the two ends of
        // the alpha range 0 to 255.
        QCOMPARE(qAlpha(splash.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(splash.pixel(splash.width() / 2, splash.height() / 2)), 255);
    }

    void loadingAnimationPlays()
    {
        QMovie movie(iconsDir + "/Loading.gif");
        QVERIFY(movie.isValid());
        QVERIFY(movie.frameCount() > 1);
        QSet<QByteArray> frames;
        for (int i = 0; i < movie.frameCount(); ++i) {
            // Jumping frame by frame decodes each one without waiting for the animation's timer.
            QVERIFY(movie.jumpToFrame(i));
            const QImage frame = movie.currentImage();
            QCOMPARE(frame.size(), QSize(50, 50));
            frames << imageHash(QPixmap::fromImage(frame));
        }
        // The set drops equal pictures, so equal sizes mean that no two frames look alike.
        QCOMPARE(frames.size(), movie.frameCount());
    }

    void builtInStyles()
    {
        // The list holds plain pointers that the caller must delete, done by qDeleteAll below once
        // the names are copied out.
        const QList<StyleData*> styles = loadStyles(stylesDir);
        QStringList names;
        for (StyleData* s : styles) {
            names << s->name;
            QCOMPARE(s->filename, s->name + ".qss");
            QCOMPARE(s->fullpath, stylesDir + "/" + s->filename);
            QCOMPARE(s->baseStyle, QString("Fusion"));
            QVERIFY(!readAll(s->fullpath).isEmpty());
        }
        qDeleteAll(styles);
        // The order follows the full file names, not the style names: "Dark Neon.qss" sorts before
        // "Dark.qss" because a space comes before a dot.
        QCOMPARE(names, QStringList({"Dark Neon", "Dark", "Fusion", "Light"}));
    }

    void styleListing()
    {
        QTemporaryDir dir;
        for (const char* name : {"b.qss", "A.qss", "x.qss.qss", "notes.txt", "c.qss.bak"}) {
            QFile f(dir.filePath(name));
            // Opening for writing is enough to create an empty file; the listing goes by file name
            // and does not need valid content.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QList<StyleData*> styles = loadStyles(dir.path());
        QStringList names;
        for (StyleData* s : styles)
            names << s->name + "|" + s->filename;
        qDeleteAll(styles);
        // The two files without a final ".qss" are left out, and capital "A" comes first. For
        // "x.qss.qss" the style name loses both endings while the file name stays whole, so the
        // file can still be found.
        QCOMPARE(names, QStringList({"A|A.qss", "b|b.qss", "x|x.qss.qss"}));
        // A missing folder gives an empty list.
        QVERIFY(loadStyles(dir.filePath("missing")).isEmpty());
    }

    void sheetsUseKnownNames_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const QString& s : sheetNames)
            QTest::newRow(qPrintable(s)) << s;
    }

    void sheetsUseKnownNames()
    {
        QFETCH(QString, sheet);
        const QString text = readAll(stylesDir + "/" + sheet + ".qss");
        QVERIFY(!text.isEmpty());
        // An unclosed rule would slip past the pattern in unknownNames, so the braces are counted
        // first.
        QCOMPARE(text.count('{'), text.count('}'));
        const QStringList unknown = unknownNames(text);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(", ")));
    }

    // Applying a sheet to the application and painting every addressed
    // widget gives no warning (no parse error, no unknown property).
    void sheetsApplyWithoutWarnings_data() { sheetsUseKnownNames_data(); }

    void sheetsApplyWithoutWarnings()
    {
        QFETCH(QString, sheet);
        const QStringList warnings = warningsOfSheet(readAll(stylesDir + "/" + sheet + ".qss"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join("\n")));
    }

    // The check above does see faulty sheets.
    void faultySheetsAreNoticed()
    {
        // Each line covers one kind of fault: a rule that is never closed, which the parser
        // reports, and a qproperty- name the probe does not declare, which Qt reports when it
        // polishes the widget. The second kind is one that unknownNames leaves out.
        QVERIFY(!warningsOfSheet("QWidget { color: red; ").isEmpty());
        QVERIFY(!warningsOfSheet("#TclConsole { qproperty-noSuchColor: rgb(1, 2, 3); }").isEmpty());
    }

    void colorProperties_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<QColor>>("console");   // default, error, warning, info, completion, command
        QTest::addColumn<QColor>("editorBackground");
        QTest::addColumn<QColor>("editorKeyword");
        QTest::addColumn<QColor>("sceneBackground");
        QTest::addColumn<QColor>("cellFilled");
        // Fusion and Light expect the same six console colours, so they share one list.
        const QList<QColor> lightConsole = {rgb(32, 32, 32), rgb(224, 64, 64), rgb(210, 165, 0),
                                            rgb(64, 64, 255), rgb(192, 64, 192), rgb(64, 128, 64)};
        QTest::newRow("Fusion") << "Fusion" << lightConsole << rgb(255, 255, 255) << rgb(92, 92, 255)
                                << rgb(0, 0, 0) << rgb(200, 128, 0);
        QTest::newRow("Light") << "Light" << lightConsole << rgb(255, 255, 255) << rgb(92, 92, 255)
                               << rgb(255, 255, 255) << rgb(135, 206, 235);
        QTest::newRow("Dark") << "Dark"
                              << QList<QColor>{rgb(192, 192, 192), rgb(192, 64, 64), rgb(255, 192, 0),
                                               rgb(92, 192, 192), rgb(255, 192, 255), rgb(92, 192, 92)}
                              << rgb(48, 48, 48) << rgb(176, 82, 121) << rgb(40, 40, 40)
                              << rgb(200, 128, 0);
        QTest::newRow("Dark Neon") << "Dark Neon"
                                   << QList<QColor>{rgb(192, 192, 192), rgb(230, 64, 64), rgb(255, 192, 0),
                                                    rgb(92, 192, 230), rgb(255, 192, 255), rgb(92, 230, 92)}
                                   << rgb(48, 48, 48) << rgb(249, 38, 114) << rgb(40, 40, 40)
                                   << rgb(200, 128, 0);
    }

    void colorProperties()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<QColor>, console);
        QFETCH(QColor, editorBackground);
        QFETCH(QColor, editorKeyword);
        QFETCH(QColor, sceneBackground);
        QFETCH(QColor, cellFilled);
        // Comes before the probes are made, so that this sheet is the one in force when they are
        // polished.
        applySheet(sheet);
        EditorProbe editor;
        ConsoleProbe tcl;
        SceneProbe scene;
        ProjectsTreeProbe projects;
        // Polishing is the moment when qproperty- values are written to the widgets; without it
        // the maps would still be empty, as the probes are never shown.
        for (QWidget* w : std::initializer_list<QWidget*>{&editor, &tcl, &scene, &projects})
            w->ensurePolished();

        const QStringList consoleNames = {"defaultColor", "errorColor", "warningColor",
                                          "infoColor", "completionColor", "commandColor"};
        // Six entries mean that each property was written, which the colour comparison alone would
        // report less clearly as "invalid".
        QCOMPARE(tcl.colors.size(), 6);
        for (int i = 0; i < consoleNames.size(); ++i)
            QCOMPARE(colorText(tcl.colors.value(consoleNames[i])), colorText(console[i]));

        // Every editor colour is set; the "rgb()" entries carry no valid colour.
        QCOMPARE(editor.colors.size(), 36);
        QCOMPARE(colorText(editor.colors.value("backgroundColor")), colorText(editorBackground));
        QCOMPARE(colorText(editor.colors.value("keywordColor")), colorText(editorKeyword));
        QStringList invalid;
        // QMap iterates in key order, so the list comes out alphabetical and the expected names
        // below must be kept sorted.
        for (auto it = editor.colors.cbegin(); it != editor.colors.cend(); ++it)
            if (!it.value().isValid())
                invalid << it.key();
        QCOMPARE(invalid, QStringList({"scintillaControlCharColor", "scintillaEdgeColor",
                                       "scintillaIndentGuideColor", "scintillaMarginColor",
                                       "scintillaOccurrencesHighlightColor", "scintillaPaperColor",
                                       "scintillaUrlHighlightColor"}));

        QCOMPARE(scene.colors.size(), 23);
        for (const QColor& c : scene.colors)
            QVERIFY(c.isValid());
        QCOMPARE(colorText(scene.colors.value("sceneBackgroundColor")), colorText(sceneBackground));
        QCOMPARE(colorText(scene.colors.value("cellFilledColor")), colorText(cellFilled));

        QCOMPARE(colorText(projects.colors.value("inaccessibleForegroundColor")),
                 colorText(rgb(240, 128, 128)));
    }

    // Spin boxes with an incorrect value and empty switched-on option fields
    // are marked in red: Fusion fills them, the other sheets draw the border.
    void invalidFieldsAreMarked_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QColor>("spinMark");
        QTest::newRow("Fusion") << "Fusion" << false << rgb(242, 192, 192);
        QTest::newRow("Light") << "Light" << true << rgb(232, 128, 128);
        QTest::newRow("Dark") << "Dark" << true << rgb(230, 64, 64);
        QTest::newRow("Dark Neon") << "Dark Neon" << true << rgb(230, 64, 64);
    }

    void invalidFieldsAreMarked()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, border);
        QFETCH(QColor, spinMark);
        applySheet(sheet);
        // Paints the widget at a fixed size of 160 by 30 and returns the colour of one pixel at
        // half height: x = 0, on the left border, for sheets that mark the border, or x = 80, in
        // the middle of the field, for Fusion, which fills it.
        auto sample = [border](QWidget& w) {
            w.resize(160, 30);
            const QImage image = w.grab().toImage();
            return colorText(image.pixelColor(border ? 0 : w.width() / 2, w.height() / 2));
        };

        SpinBoxWithCorrectState spin;
        spin.setCorrect(false);
        QCOMPARE(sample(spin), colorText(spinMark));
        spin.setCorrect(true);
        // The mark has to go again once the value is correct, so the colour is shown to depend on
        // the state and not on the sheet alone.
        QVERIFY(sample(spin) != colorText(spinMark));

        QLineEdit field;
        field.setObjectName("optionWithTextField");
        // Set before the first grab polishes the field, so no extra polishing is needed for the
        // marked state.
        field.setProperty("isEmptyAndEnabled", true);
        const QString marked = sample(field);
        field.setProperty("isEmptyAndEnabled", false);
        // As in SpinBoxWithCorrectState::setCorrect(), the rules are matched again after the
        // property has changed. A plain QLineEdit does not do this by itself.
        field.style()->unpolish(&field);
        field.style()->polish(&field);
        const QString plain = sample(field);
        QVERIFY2(marked != plain, qPrintable(marked));
        // Reads the numbers back from colorText(). For "rgb(232, 128, 128)", mid(4) drops "rgb("
        // and leaves 232 as the first section, the second is " 128", where toInt() ignores the
        // space, and the third loses its closing bracket.
        const QColor c(marked.mid(4).section(',', 0, 0).toInt(),
                       marked.section(',', 1, 1).toInt(), marked.section(',', 2, 2).remove(')').toInt());
        // Accepts any clear red instead of one exact shade: (232, 128, 128) passes, as 232 is
        // above 200 and above 128 + 40, while a white or grey pixel fails because its red and
        // green are equal.
        QVERIFY2(c.red() > 200 && c.red() > c.green() + 40, qPrintable(marked));
    }
};

// Uses the full QApplication main, as the tests create widgets, pixmaps and application-wide style
// sheets.
QTEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
