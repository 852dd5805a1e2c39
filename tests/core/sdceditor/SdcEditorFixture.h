#pragma once
// The demo installation with a copy of the demo project loaded, dialogs
// answered from a script, and helpers to reach the widgets of the SDC
// editor window by their object names.

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"
#include "sdceditor/SdcEditor.h"

#include <QTest>
#include <QWidget>

#include <memory>

class SdcEditorFixture
{
public:
    std::unique_ptr<ProjectFixture> fx = std::make_unique<ProjectFixture>();
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    QString projectFile;

    SdcEditorFixture()
    {
        projectFile = fx->demoCopy();
        if (fx->project()->load(projectFile) != 0)
            qFatal("the demo project does not load");
    }

    ProgramData* data() const { return fx->data.get(); }
    ProjectData* project() const { return fx->project(); }
    QString demoSdc() const { return fx->path(QStringLiteral("demo/sdc/demo.sdc")); }

    template <class T>
    static T* child(const QObject* parent, const char* name)
    {
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    DialogAnswer button(int index) const
    {
        DialogAnswer answer;
        answer.result = index;
        return answer;
    }
    DialogAnswer path(const QString& file) const
    {
        DialogAnswer answer;
        answer.paths = QStringList{file};
        return answer;
    }
    // The dialog requests of one kind.
    QList<DialogRequest> requests(DialogRequest::Kind kind) const
    {
        QList<DialogRequest> out;
        for (const DialogRequest& r : dialogs->requests) {
            if (r.kind == kind)
                out << r;
        }
        return out;
    }
};
