// Style-sheet files through the style-sheet window, as a user opens one:
// Open (the file dialog answers with the input file) loads it into the
// window's code editor and makes its text the application's style sheet,
// which styles the editor (its colour properties come from the sheet's
// "#SCodeEditor" rule). Save As writes it to a new file; opened again, that
// file gives the editor the text the first open gave it.
#include "CoreFuzzSupport.h"
#include "editor/SCodeEditor.h"
#include "sharedwindows/StylesheetWindow.h"

#include <QApplication>
#include <QPushButton>

namespace {

std::unique_ptr<ProgramData> model;
StylesheetWindow* window = nullptr;
QString input;
QString saved;
QString toOpen;

void click(const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    std::fprintf(stderr, "no button \"%s\"\n", qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        model->initResources();
        window = new StylesheetWindow(model.get(), nullptr);
        window->updateLocale();
    });
    input = QString::fromStdString(fuzz::scratchPath("input.qss"));
    saved = QString::fromStdString(fuzz::scratchPath("saved.qss"));
    DialogSeam::setAnswerer([](const DialogRequest& request) {
        DialogAnswer answer;
        if (request.kind == DialogRequest::OpenFileName)
            answer.paths = QStringList{toOpen};
        else if (request.kind == DialogRequest::SaveFileName)
            answer.paths = QStringList{saved};
        return answer;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    fuzz::writeFile(input.toStdString(), std::string(reinterpret_cast<const char*>(data), size));
    QFile::remove(saved);
    toOpen = input;
    click(QStringLiteral("Open"));
    const QByteArray read = window->codeEditor()->getText();
    if (qApp->styleSheet() != window->sheetText())
        std::abort();
    click(QStringLiteral("Save As"));
    if (QFileInfo(saved).isFile()) {
        toOpen = saved;
        click(QStringLiteral("Open"));
        if (window->codeEditor()->getText() != read) {
            std::fprintf(stderr, "the saved style sheet opens otherwise\n");
            std::abort();
        }
    }
    qApp->setStyleSheet(QString());
    return 0;
}
