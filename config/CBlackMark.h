#pragma once

#include "config/core/BlackMarkCommands.h"
#include "config/core/BlackMarkMode.h"
#include "controls/KorvexDialog.h"

#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;
class QRadioButton;

// The black mark window (dialog 181): black-mark sensing on and off, ticket length and
// mark width limits, cut and print-start positions, and the test prints that show them.
// The four lengths are kept in Printer.ini.
class CBlackMark : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CBlackMark(QWidget *parent = nullptr, BlackMarkMode mode = BlackMarkMode::Standard);

    BlackMarkMode mode() const { return mode_; }

    // Enter: read the edits and close when every one holds a valid number.
    void accept() override;

  private:
    // Copies the edits into the members, stopping at the first that does not hold a valid
    // number (after prompting); false then.
    bool readEdits();
    bool readEdit(QLineEdit *edit, int32_t &member, std::optional<MarkRange> range);
    void writeControls();

    void switchMark(bool on);
    void sendMaxLength();
    void sendWidthLimit();
    void sendCutPosition();
    void sendPrintStart();
    void printTest(const std::optional<std::vector<std::vector<uint8_t>>> &blocks);

    BlackMarkMode mode_;
    int32_t cutOffset_ = 20;
    int32_t maxLength_ = 300;
    int32_t printStart_ = 20;
    int32_t widthLimit_ = 10;
    MarkDirection direction_ = MarkDirection::Feed;

    QLineEdit *cutEdit_;
    QLineEdit *maxLengthEdit_;
    QLineEdit *printStartEdit_;
    QLineEdit *widthEdit_;
    QRadioButton *feedDirection_;
    QRadioButton *reverseDirection_;
};
