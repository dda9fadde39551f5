#pragma once

#include "imaging/core/PictureCommands.h"
#include "imaging/core/PictureTexts.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class PicturePreviewBox;
class QLineEdit;
class QWidget;

// What the picture windows share around their sends.

// Closes the printer's network connection if one is open; the windows do this around
// their downloads so that each one reaches the printer on a fresh connection.
void CloseNetworkConnection();

// One block through SendToPrinter; StatusText holds the outcome. For the work of a long
// step (controls/LongStep.h), as are the fixed pauses between the commands.
bool SendBlock(const Block &block);

QString PickText(const char16_t *chinese, const char16_t *english);
void ShowStatusText(QLineEdit *statusEdit);
// Puts the message into StatusText and shows it in a message box.
void ReportInBox(QWidget *window, const char16_t *chinese, const char16_t *english, bool withIcon);
void ReportInBox(QWidget *window, const std::u16string &message, bool withIcon);

// A stored image's print, as a long step of the window: the print block, then, only when
// it went out, the line feeds and (when cutting) the cut; the success text follows a sent
// print block. The outcome is shown in statusEdit, then the window rests 100 ms.
void SendStoredImagePrint(const Block &printBlock, bool cut, QLineEdit *statusEdit);

// What a picture window sends for a decoded picture: its block, or nothing, refused with
// the text in a box (by default: a picture the command's size fields cannot carry).
struct PictureBlock {
    std::optional<Block> block;
    const char16_t *refusalChinese = kTooLargeChinese;
    const char16_t *refusalEnglish = kTooLargeEnglish;
};

// A send of the picture file at path, between two closes of the network connection and
// followed by 700 ms of rest: an empty path, a picture the decoding door refuses, or a
// block that build refuses, is reported in a box and nothing is sent; otherwise the block
// is sent and its outcome shown in statusEdit 200 ms later. The send and the rests are a
// long step of the window.
void SendPictureFile(QWidget *window, QLineEdit *statusEdit, const QString &path,
                     const std::function<PictureBlock(const DecodedPicture &picture)> &build);

// The file dialog in the sample folder; a chosen file becomes the picture and is
// previewed with the size note. Cancel changes nothing.
void ChooseSamplePicture(QWidget *window, PicturePreviewBox *preview, QLineEdit *statusEdit,
                         QString &picturePath);

// A block that clears stored pictures; the outcome, "Clear success!" or "Clear failure!"
// in the chosen language, is shown in statusEdit.
void SendClearBlock(const Block &block, QLineEdit *statusEdit);

// The rest after a download, as a long step of the window.
void RestAfterDownload(QWidget *window);
