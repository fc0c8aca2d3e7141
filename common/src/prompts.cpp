/*
 * Splits dialog filter strings into label and pattern pairs, gives captions for message types, and
 * offers two prompt implementations that need no user. ConsolePrompts writes each message to
 * standard error and picks an answer from the offered buttons. ScriptedPrompts records each
 * message and file-dialog request and answers from queues filled beforehand, always taking the
 * front entry. When a queue is empty it falls back to a default answer, no files, no name or
 * false.
 */
#include "orvex/prompts.h"

#include <cstdio>

namespace orvex {

// Every bar splits, so empty pieces are kept and paired by position: "Text|*.txt|All|*" gives two
// pairs. A trailing bar adds an unpaired empty piece that is dropped, and an empty filter gives no
// pairs.
std::vector<std::pair<std::string, std::string>> SplitDialogFilter(const std::string &filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

namespace {

// The priority is Ok, Yes, Retry, Cancel, No; the answer is Abort when none of these bits is set,
// including when buttons is 0.
ModalResult DefaultAnswer(unsigned buttons) {
    if (buttons & ButtonOk) return ModalResult::Ok;
    if (buttons & ButtonYes) return ModalResult::Yes;
    if (buttons & ButtonRetry) return ModalResult::Retry;
    if (buttons & ButtonCancel) return ModalResult::Cancel;
    if (buttons & ButtonNo) return ModalResult::No;
    return ModalResult::Abort;
}

} // namespace

const char *MessageTypeCaption(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return "Warning";
    case MessageType::Error:
        return "Error";
    case MessageType::Information:
        return "Information";
    case MessageType::Confirmation:
        return "Confirm";
    case MessageType::Custom:
        break;
    }
    return "";
}

ModalResult ConsolePrompts::Message(const MessageRequest &request) {
    const char *caption = MessageTypeCaption(request.type);
    std::fprintf(stderr, "%s: %s\n", *caption ? caption : "Message", request.text.c_str());
    if (!request.details.empty()) std::fprintf(stderr, "%s\n", request.details.c_str());
    // Cancel and No are tried before Yes, so Yes|No answers No here. Only Yes or Retry without the
    // other four buttons reach DefaultAnswer.
    unsigned buttons = request.buttons;
    if (buttons & ButtonOk) return ModalResult::Ok;
    if (buttons & ButtonCancel) return ModalResult::Cancel;
    if (buttons & ButtonNo) return ModalResult::No;
    if (buttons & ButtonAbort) return ModalResult::Abort;
    return DefaultAnswer(buttons);
}

ModalResult ScriptedPrompts::Message(const MessageRequest &request) {
    messages.push_back(request);
    if (answers.empty()) return DefaultAnswer(request.buttons);
    ModalResult answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedPrompts::OpenFiles(const FileDialogRequest &request) {
    dialogs.push_back(request);
    if (openPicks.empty()) return {};
    auto pick = openPicks.front();
    openPicks.pop_front();
    return pick;
}

std::optional<std::string> ScriptedPrompts::SaveFile(const FileDialogRequest &request) {
    dialogs.push_back(request);
    if (savePicks.empty()) return std::nullopt;
    auto pick = savePicks.front();
    savePicks.pop_front();
    return pick;
}

std::optional<std::pair<std::string, int>>
ScriptedPrompts::SaveFileAndType(const FileDialogRequest &request) {
    // A queued type is consumed even when no name is left; without a queued type the request's
    // filterIndex is kept.
    std::optional<std::string> name = SaveFile(request);
    int type = request.filterIndex;
    if (!saveTypes.empty()) {
        type = saveTypes.front();
        saveTypes.pop_front();
    }
    if (!name) return std::nullopt;
    return std::make_pair(*name, type);
}

bool ScriptedPrompts::Print() {
    if (printAnswers.empty()) return false;
    bool answer = printAnswers.front();
    printAnswers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedPrompts::Texts() const {
    std::vector<std::string> texts;
    for (const auto &m : messages)
        texts.push_back(m.text);
    return texts;
}

} // namespace orvex
