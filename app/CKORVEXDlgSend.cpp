// The send panel: Print, the hexadecimal view, repeat count, clear, tabs and auto-send.
#include "app/CKORVEXDlg.h"

#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/CXPButton.h"
#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <QComboBox>

#include <optional>
#include <string>

namespace {
std::string ToBytes(const QString &text, int codePage, bool compose = false) {
    return ToCodePage(text.toStdU16String(), codePage, compose);
}

bool Send(const Block &block) {
    return SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
}
}  // namespace

void CKORVEXDlg::ShowEmptyContentMessage() {
    MessageBox::show(this, QString::fromUtf16(Pick(kEmptyContentZh, kEmptyContentEn)));
}

void CKORVEXDlg::ShowBadHexMessage() {
    MessageBox::show(this, QString::fromUtf16(Pick(kBadHexZh, kBadHexEn)));
}

// Sends the content once per repeat, with an optional record number before it and an optional time
// stamp after it. With a repeat count of 2 and both options on, the order is No.1, content, stamp,
// No.2, content, stamp. The numbering starts at 1 again on every print.
void CKORVEXDlg::OnPrint() {
    ReadControls();
    const bool flow = FlowFlagForPosition(flowList_->currentIndex());
    PortKind kind = PortKind::NET;
    // The flow flag is stored before the content is checked, so it is kept even when the print is
    // refused. The port kind is picked up in the same call.
    ChangeLinkSettings([&](LinkState &link) {
        link.flowControl = flow;
        kind = link.portKind;
    });
    if (state_.content.isEmpty()) {
        ShowEmptyContentMessage();
        return;
    }
    const std::optional<Block> content =
        ContentBlock(ToBytes(state_.content, kCodePagePortuguese, true), state_.hex);
    if (!content) {
        ShowBadHexMessage();
        return;
    }
    const Block &block = *content;
    if (kind == PortKind::LPT || kind == PortKind::COM) {
        closeTimer_.start(5000);
    }
    // The long step works from this copy, so the repeat count and options stay as they were when
    // the print began. Both the copy and the block are captured by reference and must outlive the
    // step.
    const State state = state_;
    RunLongStep(this, [this, &state, &block](LongStep &step) {
        int record = 0;
        for (int repeat = 0; repeat < state.repeatCount; ++repeat) {
            if (state.numbering) {
                Send(RecordNumberBlock(++record));
            }
            Send(block);
            if (state.timeStamp) {
                Send(TimeStampBlock(state.clockText.toStdU16String()));
            }
            // The status text is captured by value when the lambda is made, so the window shows
            // the text of this round and not of a later one.
            step.OnWindowThread(
                [this, text = StatusText()] { ShowStatus(QString::fromStdU16String(text)); });
        }
    });
}

// The flag read here is already the new position of the switch: on turns the text into its
// hexadecimal view, off turns hexadecimal text back into characters.
void CKORVEXDlg::OnHexSwitch() {
    ReadControls();
    if (state_.content.isEmpty()) {
        return;
    }
    const std::string converted = ToBytes(state_.content, kCodePageGbk, true);
    if (state_.hex) {
        state_.content = QString::fromStdU16String(FormatHexView(converted));
    } else {
        const Block parsed = ParseHexText(converted);
        // Leaving before WriteControls keeps the text that could not be parsed.
        if (parsed.empty()) {
            ShowBadHexMessage();
            return;
        }
        const std::string_view bytes(reinterpret_cast<const char *>(parsed.data()), parsed.size());
        state_.content = QString::fromStdU16String(FromCodePage(bytes, kAnsiCodePage));
    }
    WriteControls();
}

// The sign is reversed because UpDownControl reports −1 for its up arrow: −1 takes a count of 3 to
// 4, +1 takes it to 2. The count stops at 1.
void CKORVEXDlg::OnRepeatStep(int delta) {
    ReadControls();
    if (delta > 0) {
        state_.repeatCount = std::max(1, state_.repeatCount - 1);
    } else if (delta < 0) {
        ++state_.repeatCount;
    }
    WriteControls();
}

void CKORVEXDlg::OnClear() {
    state_.content.clear();
    // The tab keeps its own copy of the text, so that copy is cleared too; the other tabs and the
    // hex flag stay.
    state_.tabs[state_.tab].content.clear();
    ChangeLinkSettings([](LinkState &link) { link.totalSent = 0; });
    WriteControls();
}

void CKORVEXDlg::OnTabChanged(int index) {
    // QTabBar reports −1 when it has no current tab.
    if (index < 0 || index >= static_cast<int>(state_.tabs.size())) {
        return;
    }
    // The controls still hold the old tab's text here. It must be read and stored under the old
    // index before state_.tab moves on, or edits made since the last read would be lost.
    ReadControls();
    state_.tabs[state_.tab] = {state_.content, state_.hex};
    state_.tab = index;
    state_.hex = state_.tabs[index].hex;
    state_.content = state_.tabs[index].content;
    WriteControls();
}

void CKORVEXDlg::OnAutoSendSwitch() {
    ReadControls();
    autoSender_->SetRunning(state_.autoSend);
    if (!state_.autoSend) {
        printButton_->setEnabled(true);
        return;
    }
    printButton_->setEnabled(false);
    Block block;
    // With the cut flag on, the cut command is sent in place of the content, so empty content is
    // no error in this branch.
    if (cutFlag_) {
        block = AutoSendCutBlock(kAutoSendCutParameter);
    } else {
        if (state_.content.isEmpty()) {
            ShowEmptyContentMessage();
            return;
        }
        std::optional<Block> content =
            ContentBlock(ToBytes(state_.content, kAnsiCodePage), state_.hex);
        if (!content) {
            ShowBadHexMessage();
            return;
        }
        block = std::move(*content);
        if (!state_.hex) {
            // The block carries the text's terminating zero.
            block.push_back(0x00);
        }
    }
    const bool flow = FlowFlagForPosition(flowList_->currentIndex());
    ChangeLinkSettings([flow](LinkState &link) { link.flowControl = flow; });
    autoSender_->Start(std::move(block), state_.autoPeriod);
}
