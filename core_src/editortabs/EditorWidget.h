#pragma once

#include <QWidget>

class OriginalFileChangedWarningWidget;
class ProgramData;
class QVBoxLayout;
class SCodeEditor;

// The page of one editor tab: the warning bar above the code editor; the
// find bar goes below the editor while it is shown.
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

private:
    SCodeEditor* editor = nullptr;
    OriginalFileChangedWarningWidget* fileChangedWidget = nullptr;
    QVBoxLayout* layout = nullptr;
};
