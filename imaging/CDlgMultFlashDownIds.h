#pragma once

// The control ids of the multiple logo window, its controls' object names: per picture
// a label, the path edit and the button that chooses the file.
inline constexpr int kPicture1Label = 1228;
inline constexpr int kPicture1PathEdit = 1229;
inline constexpr int kPicture1ChooseButton = 1230;
inline constexpr int kPicture2Label = 1233;
inline constexpr int kPicture2PathEdit = 1231;
inline constexpr int kPicture2ChooseButton = 1232;
inline constexpr int kPicture3Label = 1236;
inline constexpr int kPicture3PathEdit = 1234;
inline constexpr int kPicture3ChooseButton = 1235;
inline constexpr int kPicture4Label = 1239;
inline constexpr int kPicture4PathEdit = 1237;
inline constexpr int kPicture4ChooseButton = 1238;
inline constexpr int kPicture5Label = 1242;
inline constexpr int kPicture5PathEdit = 1240;
inline constexpr int kPicture5ChooseButton = 1241;
inline constexpr int kPicture6Label = 1245;
inline constexpr int kPicture6PathEdit = 1243;
inline constexpr int kPicture6ChooseButton = 1244;
inline constexpr int kDownloadButton = 1246;
