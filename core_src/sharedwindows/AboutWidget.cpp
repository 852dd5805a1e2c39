/*
 * Builds an about box from a JSON object and opens what its buttons lead to. Both constructors lay
 * out empty widgets first and then fill them through fromObject: one from a file picked by UI
 * language, the other from an object handed in. fromObject shows the product's own data and makes
 * a nested box for each entry of "tools", so the whole tree of boxes exists before the first
 * click. The click slots read the stored toolData, and toolsMap ties each tool button to its box.
 */
#include "sharedwindows/AboutWidget.h"

#include "sharedwindows/AboutFlowWindow.h"
#include "sharedwindows/AboutJson.h"
#include "sharedwindows/TeamButton.h"

#include "editor/SCodeEditor.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"
#include "ui/DialogSeam.h"
#include "ui/WidgetHelpers.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

const char* const AboutWidget::hiddenButtonAddress = "";

AboutWidget::AboutWidget(ProgramData* data, const AboutSource& source, QWidget* parent)
    : QWidget(parent)
    , programData(data)
{
    initUi();
    // Has to follow initUi, because filling the box writes to the labels and buttons made there.
    initFromJson(dataFilePath(programData, source));
    setWindowFlags(Qt::Dialog | (windowFlags() & ~Qt::WindowContextHelpButtonHint));
    setFixedWidth(450);
}

AboutWidget::AboutWidget(const QJsonObject& object, ProgramData* data, QWidget* parent)
    : QWidget(parent)
    , programData(data)
{
    initUi();
    fromObject(object);
    // Qt::Dialog makes the box a window of its own although it has a parent; without it a tool's
    // box would be drawn inside the outer box.
    setWindowFlags(Qt::Dialog | (windowFlags() & ~Qt::WindowContextHelpButtonHint));
    setFixedWidth(450);
}

QString AboutWidget::dataFilePath(const ProgramData* data, const AboutSource& source)
{
    // English is also the choice without program data or a locale; an index other than 0 picks the
    // Russian file. With the stem "about" and index 1 the name is "about_rus.json".
    const bool english = !data || !data->getLocale() || data->getLocale()->currentLanguage() == 0;
    const QString name = source.stem + (english ? QStringLiteral("_eng.json") : QStringLiteral("_rus.json"));
    const QString configured = data ? data->getProgramConfigDirPath() + QLatin1Char('/') + name : QString();
    if (!configured.isEmpty() && QFile::exists(configured))
        return configured;
    // No separator is added here, unlike for the configuration folder, so builtInFolder has to end
    // with a slash.
    return source.builtInFolder + name;
}

void AboutWidget::initUi()
{
    auto* grid = new QGridLayout(this);
    lIcon = new QLabel(this);
    lIcon->setObjectName(QStringLiteral("AboutIconLabel"));
    lName = new QLabel(this);
    lName->setObjectName(QStringLiteral("AboutNameLabel"));
    lVersion = new QPushButton(this);
    lVersion->setObjectName(QStringLiteral("AboutVersionLabel"));
    lVersion->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lDescription = new QLabel(this);
    lDescription->setObjectName(QStringLiteral("AboutDescriptionLabel"));
    lDescription->setAlignment(Qt::AlignJustify);
    lDescription->setWordWrap(true);
    initCopyright();
    toolsLayout = new QVBoxLayout;

    grid->addWidget(lIcon, 0, 0, Qt::AlignHCenter);
    grid->addWidget(lName, 1, 0, Qt::AlignHCenter);
    grid->addWidget(lVersion, 2, 0, Qt::AlignHCenter);
    grid->addWidget(lDescription, 3, 0);
    grid->addWidget(copyrightWidget, 4, 0);
    grid->addLayout(toolsLayout, 5, 0);
    // Row 6 holds nothing and takes the spare height, which keeps the content together at the top.
    grid->setRowStretch(6, 2);

    connect(lVersion, &QPushButton::clicked, this, &AboutWidget::slotVersionClicked);
    connect(btnSite, &QPushButton::clicked, this, &AboutWidget::slotSiteClicked);
    connect(btnTeam, &QPushButton::clicked, this, &AboutWidget::slotTeamClicked);
    connect(btnMail, &QPushButton::clicked, this, &AboutWidget::slotMailClicked);
}

void AboutWidget::initCopyright()
{
    copyrightWidget = new QWidget(this);
    copyrightWidget->setObjectName(QStringLiteral("AboutCopyrightWidget"));
    auto* row = new QHBoxLayout(copyrightWidget);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    lCopyright = new QLabel(copyrightWidget);
    lCopyright->setObjectName(QStringLiteral("AboutCopyrightLabel"));
    lCopyrightInfo = new QLabel(copyrightWidget);
    lCopyrightInfo->setObjectName(QStringLiteral("AboutCopyrightInfoLabel"));
    lCopyrightInfo->setWordWrap(true);
    texts->addWidget(lCopyright);
    texts->addWidget(lCopyrightInfo);
    row->addLayout(texts, 2);

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    auto makeButton = [&](const char* name, const QPixmap* icon) {
        auto* button = new QPushButton(copyrightWidget);
        button->setObjectName(QLatin1String(name));
        if (icon)
            button->setIcon(*icon);
        // With the vertical size hint ignored, the three stacked buttons share the height of the
        // row instead of making it taller.
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
        return button;
    };
    btnSite = makeButton("AboutSiteButton", icons ? &icons->site : nullptr);
    btnTeam = makeButton("AboutTeamButton", icons ? &icons->team : nullptr);
    btnMail = makeButton("AboutMailButton", icons ? &icons->mail : nullptr);
    buttons->addWidget(btnSite, 0, 0);
    buttons->addWidget(btnTeam, 1, 0);
    buttons->addWidget(btnMail, 2, 0);
    row->addLayout(buttons);
}

void AboutWidget::initFromJson(const QString& path)
{
    if (isFileAccessible(path) != 0)
        return;
    // Far above any About file.
    constexpr qint64 maxAboutBytes = qint64(16) << 20;
    QByteArray bytes;
    QString reason;
    // The limit comes to 16 * 1048576 = 16777216 bytes. The reason of a failure is not shown; the
    // box just stays unfilled.
    if (!readRegularFile(path, maxAboutBytes, &bytes, &reason))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A root that is a non-empty array passes this check; object() then yields an empty object,
    // and the box is filled from that.
    if (error.error != QJsonParseError::NoError || document.isEmpty())
        return;
    fromObject(document.object());
}

// Recursive through addTool: each tool's box runs this on its own object, so a tool may have tools
// in turn. The buttons are laid out in the order of the "tools" array, which toolsButtons keeps
// and the pointer-sorted toolsMap does not.
void AboutWidget::fromObject(const QJsonObject& object)
{
    setToolData(ToolData(object));
    for (const QJsonObject& tool : aboutObjects(object, "tools"))
        addTool(tool);
    for (QPushButton* button : toolsButtons)
        toolsLayout->addWidget(button);

    btnRREE = new QPushButton(this);
    btnRREE->setObjectName(QStringLiteral("RREE"));
    // The selector matches the object name set above, so the two must change together.
    btnRREE->setStyleSheet(QStringLiteral(
        "#RREE { background-color: rgba(0,0,0,0); border: 0px solid rgba(0,0,0,0); } "));
    btnRREE->setFixedHeight(10);
    connect(btnRREE, &QPushButton::clicked, this, &AboutWidget::slotRREE);
    toolsLayout->addWidget(btnRREE);
}

void AboutWidget::addTool(const QJsonObject& object)
{
    // The box is a child of this one and is deleted with it. It starts hidden and is shown by
    // slotToolClicked.
    auto* box = new AboutWidget(object, programData, this);
    const ToolData& tool = box->data();
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("AboutToolButton"));
    // Name "Editor" with version "1.2" gives "Editor (1.2)"; without a version the name stands
    // alone. The button is only recorded here, and fromObject puts it into the layout.
    button->setText(tool.version.isEmpty() ? tool.name
                                           : tool.name + QStringLiteral(" (") + tool.version + QLatin1Char(')'));
    connect(button, &QPushButton::clicked, this, &AboutWidget::slotToolClicked);
    toolsMap.insert(button, box);
    toolsButtons.append(button);
}

void AboutWidget::setToolData(const ToolData& data)
{
    toolData = data;
    lIcon->clear();
    lName->clear();
    lVersion->setText(QString());
    lCopyright->clear();
    lDescription->clear();

    if (!toolData.icon.isEmpty()) {
        // A picture that is named but cannot be loaded leaves the icon label empty; the program's
        // own icon stands in only when no picture is named. Scaling ignores the proportions, so
        // 200x100 is stretched to 128x128.
        const QPixmap picture = pictureFromFile(toolData.icon, Qt::PreferDither | Qt::ThresholdAlphaDither);
        if (!picture.isNull())
            lIcon->setPixmap(picture.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else if (programData && programData->getIcons() && !programData->getIcons()->preferences.isNull()) {
        lIcon->setPixmap(programData->getIcons()->preferences.scaled(128, 128, Qt::IgnoreAspectRatio,
                                                                     Qt::FastTransformation));
    }
    lName->setText(toolData.name.isEmpty() ? QStringLiteral("(none)") : toolData.name);
    lVersion->setText(toolData.version);
    lVersion->setVisible(!toolData.version.isEmpty());

    btnMail->setEnabled(!toolData.mail.isEmpty());
    btnMail->setToolTip(toolData.mail);
    btnSite->setEnabled(!toolData.site.isEmpty());
    btnSite->setToolTip(toolData.site);
    btnTeam->setEnabled(true);

    lCopyright->setText(QStringLiteral("\u00A9") + toolData.copyright);
    // The data marks a line break with the two characters backslash and n. The replacement works
    // on a copy, so toolData keeps the text as it was read.
    QString info = toolData.copyrightInfo;
    lCopyrightInfo->setText(info.replace(QStringLiteral("\\n"), QStringLiteral("\n")));

    lDescription->setText(toolData.description);
    lDescription->setVisible(!toolData.description.isEmpty());

    copyrightWidget->setVisible(!(toolData.copyright.isEmpty() && toolData.teams.isEmpty()
                                  && toolData.mail.isEmpty() && toolData.site.isEmpty()));
}

void AboutWidget::slotVersionClicked()
{
    if (toolData.versionFile.isEmpty())
        return;
    // The viewer has no parent, so it outlives this box and frees itself when closed.
    auto* editor = new SCodeEditor(nullptr, false);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (programData && programData->getUserData())
        editor->setFont(programData->getUserData()->getEditorFont());
    editor->openFile(toolData.versionFile);
    editor->setReadOnly(true);
    editor->setWordWrap(SCodeEditor::WordWrap);
    editor->resize(800, 600);
    editor->show();
    editor->updateStyle();
}

void AboutWidget::slotMailClicked()
{
    DialogSeam::openUrl(QUrl(QStringLiteral("mailto:") + toolData.mail));
}

void AboutWidget::slotSiteClicked()
{
    // Tolerant parsing lets QUrl repair common slips in the address, such as a space.
    DialogSeam::openUrl(QUrl(toolData.site, QUrl::TolerantMode));
}

void AboutWidget::slotTeamClicked()
{
    QList<QWidget*> buttons;
    // Each button copies its team, so the list window does not depend on this box staying alive.
    for (const TeamData& team : toolData.teams)
        buttons << new TeamButton(team);
    newAboutFlowWindow(QStringLiteral("Developer Teams"), buttons)->show();
}

void AboutWidget::slotToolClicked()
{
    // One slot serves all tool buttons, and the sender tells which was clicked. A sender that is
    // not in the map yields null and nothing opens.
    if (AboutWidget* box = toolsMap.value(qobject_cast<QPushButton*>(sender())))
        box->show();
}

void AboutWidget::slotRREE()
{
    const QString address = QString::fromLatin1(hiddenButtonAddress);
    if (!address.isEmpty())
        DialogSeam::openUrl(QUrl(address));
}

void AboutWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* parent = parentWidget()) {
        const QRect p = parent->frameGeometry();
        const QRect own = frameGeometry();
        // Centres the box on its parent at every show, so a place the user dragged it to is not
        // kept. With a parent from x = 100 to 899 and a box 450 wide, x is 999 / 2 - 449 / 2 = 499
        // - 224 = 275 in integer division.
        move((p.left() + p.right()) / 2 - (own.right() - own.left()) / 2,
             (p.top() + p.bottom()) / 2 - (own.bottom() - own.top()) / 2);
    }
}

void AboutWidget::closeEvent(QCloseEvent* event)
{
    event->accept();
}
