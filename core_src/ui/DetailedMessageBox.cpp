/*
 * Builds a message dialog with expandable details and turns its buttons into the numbers that exec
 * returns. Each constructor runs setupDialog, setupButtons and setupLayout in that order, because
 * the layout places widgets the first two create. Accepting yields 1; rejecting passes through the
 * reject override, after which the No and Cancel handlers replace the result with their own. When
 * DialogSeam has an answerer, exec sends it the contents of the box and returns its answer without
 * showing the dialog.
 */
#include "ui/DetailedMessageBox.h"

#include "ui/DialogSeam.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

namespace {
// Passing explicit flags fixes the title bar to a title, a system menu and a close button.
const Qt::WindowFlags dialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                    | Qt::WindowCloseButtonHint;
}

DetailedMessageBox::DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                                       const QString& text, const QString& detailedDesc,
                                       const QString& button0, const QString& buttonDetails)
    : QDialog(parent, dialogFlags)
{
    setupDialog(icon, header, text, detailedDesc, buttonDetails);
    setupButtons({button0});
    setupLayout();
}

DetailedMessageBox::DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                                       const QString& text, const QString& detailedDesc,
                                       const QString& button0, const QString& button1,
                                       const QString& buttonDetails)
    : QDialog(parent, dialogFlags)
{
    setupDialog(icon, header, text, detailedDesc, buttonDetails);
    setupButtons({button0, button1});
    setupLayout();
}

DetailedMessageBox::DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                                       const QString& text, const QString& detailedDesc,
                                       const QString& button0, const QString& button1,
                                       const QString& button2, const QString& buttonDetails)
    : QDialog(parent, dialogFlags)
{
    setupDialog(icon, header, text, detailedDesc, buttonDetails);
    setupButtons({button0, button1, button2});
    setupLayout();
}

// The number of labels selects the standard buttons, and the labels then replace their texts. The
// labels are also kept for the request that exec sends to an answerer.
void DetailedMessageBox::setupButtons(const QStringList& labels)
{
    _buttonLabels = labels;
    if (labels.size() == 1) {
        // A single Ok has no reject button, so the box's rejected signal is left unconnected;
        // Escape still reaches reject() through QDialog.
        _buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    } else {
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No;
        if (labels.size() > 2)
            buttons |= QDialogButtonBox::Cancel;
        _buttonBox = new QDialogButtonBox(buttons, this);
        connect(_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Ok and Yes both have an accepting role, so either ends the dialog with QDialog::Accepted,
    // which is 1.
    connect(_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    QPushButton* first = _buttonBox->button(labels.size() == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Yes);
    first->setText(labels.value(0));
    first->setDefault(true);
    if (labels.size() > 1) {
        QPushButton* no = _buttonBox->button(QDialogButtonBox::No);
        no->setText(labels.value(1));
        // Runs after the button box has rejected the dialog: No ends with 0 whatever closing gives.
        connect(no, &QPushButton::clicked, this, [this] { setResult(0); });
    }
    if (labels.size() > 2) {
        QPushButton* cancel = _buttonBox->button(QDialogButtonBox::Cancel);
        cancel->setText(labels.value(2));
        // Runs after the button box has rejected the dialog: Cancel ends with 2, No with 0.
        connect(cancel, &QPushButton::clicked, this, [this] { setResult(2); });
    }
}

// QDialog::reject() sets the result to 0, so the close result has to be written after it. With
// setCloseResult(2), Escape gives 2, whereas No first gets 2 here and then 0 from its click
// handler.
void DetailedMessageBox::reject()
{
    QDialog::reject();
    setResult(_closeResult);
}

// Returns the answerer's number as it is; it is not checked against the buttons, and the close
// result plays no part. Storing it with setResult keeps result() in step with the returned value.
int DetailedMessageBox::exec()
{
    if (DialogSeam::hasAnswerer()) {
        DialogRequest request;
        request.kind = DialogRequest::DetailedMessageBox;
        request.icon = _icon;
        request.title = windowTitle();
        request.text = _textLabel->text();
        request.details = _detailedText->toPlainText();
        request.buttons = _buttonLabels;
        const int result = DialogSeam::ask(request).result;
        setResult(result);
        return result;
    }
    return QDialog::exec();
}

// An icon without a standard picture, such as NoIcon, gives a null pixmap and so an empty icon
// label. The others are drawn by the current style at its message box size.
QPixmap DetailedMessageBox::pixmapIcon(QMessageBox::Icon icon)
{
    QStyle::StandardPixmap standard;
    switch (icon) {
    case QMessageBox::Information: standard = QStyle::SP_MessageBoxInformation; break;
    case QMessageBox::Warning: standard = QStyle::SP_MessageBoxWarning; break;
    case QMessageBox::Critical: standard = QStyle::SP_MessageBoxCritical; break;
    case QMessageBox::Question: standard = QStyle::SP_MessageBoxQuestion; break;
    default: return QPixmap();
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    return style()->standardIcon(standard, nullptr, this).pixmap(size, size);
}

void DetailedMessageBox::setupDialog(QMessageBox::Icon icon, const QString& header, const QString& text,
                                     const QString& detailedDesc, const QString& buttonDetails)
{
    _icon = icon;
    setWindowTitle(header);

    _iconLabel = new QLabel(this);
    _iconLabel->setPixmap(pixmapIcon(icon));

    _textLabel = new QLabel(this);
    // Qt decides from the content whether this is rich text, so markup in the message takes
    // effect, while the details below are set as plain text and show markup literally.
    _textLabel->setTextFormat(Qt::AutoText);
    // A long question wraps, as a message box's does, at a width that
    // reads well.
    _textLabel->setWordWrap(true);
    _textLabel->setText(text);

    _detailedText = new QTextEdit(this);
    _detailedText->setPlainText(detailedDesc);
    _detailedText->setReadOnly(true);
    _detailedText->hide();

    _showDetailsButton = new QPushButton(buttonDetails, this);
    _showDetailsButton->setDefault(false);
    // Push buttons inside a QDialog are auto-default unless told otherwise. Switching this off
    // keeps Enter from being taken over by the details button when it has the focus.
    _showDetailsButton->setAutoDefault(false);
    connect(_showDetailsButton, &QPushButton::clicked, this, [this] {
        // isHidden() tests the widget's own hidden state, not whether it is on screen, so the
        // toggle does not depend on the dialog being visible.
        _detailedText->setVisible(_detailedText->isHidden());
        // The window does not shrink by itself when the details disappear, so its size is fitted
        // again after hiding.
        if (_detailedText->isHidden())
            adjustSize();
    });
}

// The details span both columns between the message and the button line. A hidden widget takes no
// space in a layout, so the box stays compact until they are shown.
void DetailedMessageBox::setupLayout()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(_iconLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(_textLabel, 0, 1, Qt::AlignTop);
    grid->addWidget(_detailedText, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_showDetailsButton);
    buttons->addWidget(_buttonBox);
    grid->addLayout(buttons, 2, 0, 2, 2, Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    // With stretches of 1 and 100, nearly all extra width goes to the text column and the icon
    // stays at the left.
    grid->setColumnStretch(1, 100);
}
