/*
 * Implements the program's prompts with Qt dialogs: message boxes, open and save file dialogs, and
 * the print dialog, each parented to the active window. QtNameFilters turns request filters into
 * Qt name filters, and SetUp applies the title, filter, directory, file name and suffix to both
 * file dialogs. Message boxes map the request's button bits to Qt buttons through one table, and
 * map the clicked button back through the same table.
 */
#include "orvex/app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

namespace orvex {

namespace {

QWidget *DialogParent() {
    // Null when no application window is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

const char *TypeCaption(MessageType type) {
    const char *caption = MessageTypeCaption(type);
    // An empty caption for the type falls back to the application title.
    return *caption ? caption : kApplicationTitle;
}

QMessageBox::Icon TypeIcon(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    case MessageType::Custom:
        // Custom messages get no icon.
        break;
    }
    return QMessageBox::NoIcon;
}

// Our buttons in the order a box shows them, with Qt's button and our answer.
struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
    ModalResult result;
};
// Buttons are added in this order, and the lookup after exec returns the first entry whose Qt
// button was clicked.
constexpr ButtonMap kButtons[] = {
    {ButtonYes, QMessageBox::Yes, ModalResult::Yes},
    {ButtonNo, QMessageBox::No, ModalResult::No},
    {ButtonOk, QMessageBox::Ok, ModalResult::Ok},
    {ButtonCancel, QMessageBox::Cancel, ModalResult::Cancel},
    {ButtonAbort, QMessageBox::Abort, ModalResult::Abort},
    {ButtonRetry, QMessageBox::Retry, ModalResult::Retry},
    {ButtonIgnore, QMessageBox::Ignore, ModalResult::Ignore},
};

void SetUp(QFileDialog &dialog, const FileDialogRequest &request) {
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based, and 0 or anything past the last filter selects the first one.
        // For example, filterIndex 2 with three filters selects filters[1].
        const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                              ? request.filterIndex - 1
                              : 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!request.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.initialDir));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
}

} // namespace

QStringList QtNameFilters(const std::string &filter) {
    QStringList filters;
    for (const auto &[description, patterns] : SplitDialogFilter(filter)) {
        QString text = QString::fromStdString(description);
        // Semicolon-separated patterns become space-separated. "Kav Data files (*.kav)" with
        // "*.kav" already ends in "(*.kav)" and is kept, while a bare "Kav Data files" would get "
        // (*.kav)" appended.
        QString spaced = QString::fromStdString(patterns).replace(';', ' ');
        // Qt reads the patterns from the parenthesised end of the description.
        if (!text.endsWith("(" + spaced + ")")) text += " (" + spaced + ")";
        filters << text;
    }
    return filters;
}

ModalResult QtPrompts::Message(const MessageRequest &request) {
    QMessageBox box(TypeIcon(request.type),
                    QString::fromUtf8(request.caption.empty() ? TypeCaption(request.type)
                                                              : request.caption.c_str()),
                    QString::fromStdString(request.text), QMessageBox::NoButton, DialogParent());
    for (const ButtonMap &b : kButtons)
        if (request.buttons & b.ours) box.addButton(b.qt);
    // A request with none of the table's buttons still gets OK, so the box can be answered.
    if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
    if (!request.details.empty()) {
        box.setDetailedText(QString::fromStdString(request.details));
        // Warnings with details (the file behind them) also go to the log.
        std::fprintf(stderr, "orvex: %s: %s\n%s\n", TypeCaption(request.type), request.text.c_str(),
                     request.details.c_str());
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &b : kButtons)
        if (b.qt == clicked) return b.result;
    // Closed with Escape or the frame: the box's way of saying no.
    if (request.buttons & ButtonCancel) return ModalResult::Cancel;
    if (request.buttons & ButtonNo) return ModalResult::No;
    // With neither Cancel nor No requested, an unmatched close answers None.
    return ModalResult::None;
}

std::vector<std::string> QtPrompts::OpenFiles(const FileDialogRequest &request) {
    QFileDialog dialog(DialogParent());
    SetUp(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString &file : dialog.selectedFiles())
            chosen.push_back(file.toStdString());
    return chosen;
}

std::optional<std::string> QtPrompts::SaveFile(const FileDialogRequest &request) {
    std::optional<std::pair<std::string, int>> chosen = SaveFileAndType(request);
    // Keeps only the path from SaveFileAndType and drops the chosen filter index.
    if (!chosen) return std::nullopt;
    return chosen->first;
}

std::optional<std::pair<std::string, int>>
QtPrompts::SaveFileAndType(const FileDialogRequest &request) {
    QFileDialog dialog(DialogParent());
    SetUp(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is asked only when the request sets overwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // indexOf gives -1 for a filter not in the list, making type 0, so the request's own
    // filterIndex is returned instead. Otherwise type is the same 1-based index that SetUp reads.
    const int type =
        static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return std::make_pair(dialog.selectedFiles().front().toStdString(),
                          type > 0 ? type : request.filterIndex);
}

bool QtPrompts::Print() {
    // Only reports whether the dialog was accepted; the printer it configured goes out of scope on
    // return.
    QPrinter printer;
    QPrintDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace orvex
