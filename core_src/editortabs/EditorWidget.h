#pragma once

#include <QString>
#include <QWidget>

class OriginalFileChangedWarningWidget;
class ProgramData;
class QVBoxLayout;
class SCodeEditor;

namespace recovery {
class RecoveryDocument;
}

// The page of one editor tab: the warning bar above the code editor; the
// find bar goes below the editor while it is shown. Its unsaved text is
// kept in a recovery copy (the file's real path, or the unnamed tab's title
// and the project) while the text holds edits not saved.
class EditorWidget : public QWidget
{
    Q_OBJECT

public:
    EditorWidget(ProgramData* programData, QWidget* parent);

    SCodeEditor* getEditor() const { return editor; }
    OriginalFileChangedWarningWidget* getWarningWidget() const { return fileChangedWidget; }
    QVBoxLayout* getLayout() const { return layout; }
    void setFileChangedVisible(bool visible);
    void updateLocale();
    // The tab's title while it has no file ("(?)", or a recovered text's).
    void setUnnamedTitle(const QString& title) { unnamedTitle = title; }
    QString getUnnamedTitle() const { return unnamedTitle; }
    recovery::RecoveryDocument* recovery() const { return recoveryCopy; }

private:
    ProgramData* programData = nullptr;
    SCodeEditor* editor = nullptr;
    OriginalFileChangedWarningWidget* fileChangedWidget = nullptr;
    QVBoxLayout* layout = nullptr;
    QString unnamedTitle;
    recovery::RecoveryDocument* recoveryCopy = nullptr;
};
