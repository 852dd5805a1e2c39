#pragma once
// A copy of the demo project opened in the project model, with the editor
// tabs on top and every dialog answered from a script.

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"

#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/MainTabWidget.h"
#include "programdata/UserData.h"
#include "resources/ProgramIcons.h"

#include <QFile>
#include <QTabBar>

#include <memory>

class EditorTabsFixture
{
public:
    ProjectFixture project;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainTabWidget> tabs;
    QString folder;

    EditorTabsFixture()
    {
        ProgramData* data = project.data.get();
        data->initResources();
        data->initUserData(project.path(QStringLiteral("user_settings.cfg")));
        const QString file = project.demoCopy();
        folder = QFileInfo(file).absolutePath();
        loaded = project.project()->load(file) == 0;
        tabs = std::make_unique<MainTabWidget>(data, nullptr, nullptr);
        tabs->updateLocale();
        tabs->resize(800, 600);
    }

    ProjectData* model() const { return project.project(); }
    QString src(const QString& name) const { return folder + QStringLiteral("/src/") + name; }

    // A scripted message-box answer (button position).
    void answer(int button)
    {
        DialogAnswer a;
        a.result = button;
        dialogs.answers << a;
    }
    // A scripted save-dialog answer.
    void answerPath(const QString& path)
    {
        DialogAnswer a;
        a.paths << path;
        dialogs.answers << a;
    }

    // top.v, counter.v and parity.vhd opened in three tabs, in that order;
    // their paths.
    QStringList openThreeTabs()
    {
        const QStringList files{src(QStringLiteral("top.v")), src(QStringLiteral("counter.v")),
                                src(QStringLiteral("parity.vhd"))};
        for (const QString& file : files)
            tabs->openFileInTab(file, false, -1, 0);
        return files;
    }

    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Types `text` at the end of the current editor, as the user would.
    void type(const QString& text)
    {
        SCodeEditor* editor = tabs->getCurrentEditor();
        editor->gotoPos(editor->length());
        editor->sendBytes(QsciScintillaBase::SCI_REPLACESEL, 0, text.toUtf8());
    }

    bool loaded = false;
};
