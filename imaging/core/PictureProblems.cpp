/*
 * Turns a decode result into the user's message: a switch picks the reason, and the refusal text
 * builds on that reason with a suffix.
 */
#include "imaging/core/PictureProblems.h"

#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

namespace {
std::u16string Number(uint64_t value) {
    // Decimal digits are ASCII, so each char widens to one UTF-16 unit unchanged.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string TooManyPixels(PictureSize size) {
    // The language is read once, so all four pieces of the sentence come from the same one.
    const auto &pieces = IsChinese.load() ? kTooManyPixelsChinese : kTooManyPixelsEnglish;
    return pieces[0] + Number(size.width) + pieces[1] + Number(size.height) + pieces[2] +
           Number(kMaxPicturePixels) + pieces[3];
}
}  // namespace

std::u16string PictureProblemReason(const DecodeResult &result) {
    switch (result.problem) {
        case PictureProblem::None:
            return {};
        case PictureProblem::Missing:
            return Pick(kFileMissingChinese, kFileMissingEnglish);
        case PictureProblem::NotAFile:
            return Pick(kNotAFileChinese, kNotAFileEnglish);
        case PictureProblem::Unreadable:
            return Pick(kUnreadableChinese, kUnreadableEnglish);
        case PictureProblem::TooLarge:
            return TooManyPixels(result.size);
        // Both leave the switch for the damaged text below, which also catches a value outside the
        // listed cases.
        case PictureProblem::NotBmp:
        case PictureProblem::Damaged:
            break;
    }
    return Pick(kDamagedChinese, kDamagedEnglish);
}

std::u16string PictureRefusalText(const DecodeResult &result) {
    std::u16string text = PictureProblemReason(result);
    // With None the reason is empty and the suffix would stand alone, so this is meant for refused
    // results.
    if (result.problem != PictureProblem::Missing) {
        text += Pick(kNothingSentChinese, kNothingSentEnglish);
    }
    return text;
}
