/*
 * Holds the fixed UTF-16 texts as pairs of constants, one per language, shared by each source file
 * that includes them. Most pairs are whole messages shown as they stand. The refusal reasons and
 * the pixel-limit pieces are fragments that PictureProblems.cpp joins, so their spaces and
 * punctuation are part of how the sentence fits together.
 */
#pragma once

// Messages of the picture windows, Chinese first, English second; chosen with Pick().

inline constexpr const char16_t *kGreetingChinese = u"状态栏:  实时显示位图打印状态！";
inline constexpr const char16_t *kGreetingEnglish =
    u"Status Bar: Real-time display of bitmap print status!";

inline constexpr const char16_t *kLoadFailChinese = u"加载位图失败";
inline constexpr const char16_t *kLoadFailEnglish = u"Load Bitmap Fail!";

inline constexpr const char16_t *kOpenBitmapChinese = u"请先打开位图";
inline constexpr const char16_t *kOpenBitmapEnglish = u"Please open the bitmap!";

inline constexpr const char16_t *kPrintSentChinese = u"打印位图指令发送成功";
inline constexpr const char16_t *kPrintSentEnglish = u"Print Bitmap command  send successful";

inline constexpr const char16_t *kClearSuccessChinese = u"清除成功";
inline constexpr const char16_t *kClearSuccessEnglish = u"Clear success!";
inline constexpr const char16_t *kClearFailureChinese = u"清除失败";
inline constexpr const char16_t *kClearFailureEnglish = u"Clear failure!";

inline constexpr const char16_t *kKeyCodeChinese = u"kc1要>=32，<127";
inline constexpr const char16_t *kKeyCodeEnglish = u"kc1 must be >=32，and <127";

inline constexpr const char16_t *kSelectPictureChinese = u"请选择要下载的图片!";
inline constexpr const char16_t *kSelectPictureEnglish = u"please select a picture!";
inline constexpr const char16_t *kFileMissingChinese = u"文件不存在";
// Closes its own sentence, because PictureRefusalText adds no suffix to the missing-file reason.
inline constexpr const char16_t *kFileMissingEnglish = u"file is not exist!";
inline constexpr const char16_t *kDownloadDoneChinese = u"下载成功";
inline constexpr const char16_t *kDownloadDoneEnglish = u"download suceess";

inline constexpr const char16_t *kSelectWidthChinese = u"请选择打印机打印宽度";
inline constexpr const char16_t *kSelectWidthEnglish = u"Please Select Printer`s PrintWidth!";
inline constexpr const char16_t *kTooNarrowChinese = u"图片宽度不能小于打印机打印宽度";
inline constexpr const char16_t *kTooNarrowEnglish =
    u"Bitmap`s width is lower than Printer`s PrintWidth !";

// A picture whose counts do not fit the command's size fields is not sent.
inline constexpr const char16_t *kTooLargeChinese = u"位图太大,超出指令的尺寸范围,未发送!";
// Already says that nothing was sent, so kNothingSent must not be added to it.
inline constexpr const char16_t *kTooLargeEnglish =
    u"Bitmap is too large for the command's size fields, nothing was sent!";

// Why a picture is refused before anything is sent; the windows add kNothingSent.
inline constexpr const char16_t *kDamagedChinese = u"位图已损坏或不完整";
// This and the next two reasons end without punctuation, since the suffix that may follow starts
// with a comma.
inline constexpr const char16_t *kDamagedEnglish = u"The picture is damaged or incomplete";
inline constexpr const char16_t *kNotAFileChinese = u"所选的不是普通文件";
inline constexpr const char16_t *kNotAFileEnglish = u"The chosen path is not a regular file";
inline constexpr const char16_t *kUnreadableChinese = u"无法读取图片文件";
inline constexpr const char16_t *kUnreadableEnglish = u"The picture file cannot be read";
// Around the header's width and height, then the most pixels a picture may have.
inline constexpr const char16_t *kTooManyPixelsChinese[] = {
    u"位图为 ", u" × ", u" 像素,超过收据图片上限 ", u" 像素(64 百万像素)"};
// Three numbers go between four pieces, so 10000 by 8000 reads "The picture is 10000 × 8000
// pixels, more than the 67108864 pixels (64 megapixels) a receipt picture may have". The 67108864
// follows kMaxPicturePixels, but "64 megapixels" is written out and must be changed by hand with
// it, in both languages. Both arrays need the same number of pieces, as TooManyPixels binds one
// reference to either.
inline constexpr const char16_t *kTooManyPixelsEnglish[] = {
    u"The picture is ", u" × ", u" pixels, more than the ",
    u" pixels (64 megapixels) a receipt picture may have"};
inline constexpr const char16_t *kNothingSentChinese = u",未发送!";
// Appended directly to a reason, hence the leading comma: "The picture file cannot be read,
// nothing was sent!"
inline constexpr const char16_t *kNothingSentEnglish = u", nothing was sent!";
