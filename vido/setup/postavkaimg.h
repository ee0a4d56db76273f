#pragma once
// The firm's logo and stamp pictures in table postavka_img (one row, bytea columns logo and
// pecat, null = none): the words each picture is asked and reported with, and the
// statements that add the missing row, store a file's bytes and clear a picture. The
// program writes the pictures and never reads them back.

#include <cstddef>
#include <string>

namespace vido {

enum class PostavkaImg { Logo, Pecat };

struct PostavkaImgWords {
    const char* question;     // the question box's text
    const char* dialogTitle;  // the file dialog's title
    const char* store;        // the store template; its parameter is the column in capitals
    const char* stored;
    const char* storeFailed;
    const char* clear;
    const char* cleared;
    const char* clearFailed;
    const char* param;
};

const PostavkaImgWords& ImgWords(PostavkaImg which);

// The largest picture file read: far more than either picture's size at 200 dpi.
inline constexpr std::size_t kPictureFileBytes = 10u << 20;
// What the cashier is told of a chosen file that is not read: a link, not a regular file,
// larger than kPictureFileBytes, or not readable.
std::string UnreadablePicture(const std::string& file);

// Adds the row, both pictures null, when the table has none. The library shows a failure.
void EnsurePostavkaImg();

// Stores the bytes exactly as given. True only when a row took them: a refused statement
// (shown by the library) and an update that found no row are both failures.
bool StorePostavkaImg(PostavkaImg which, const std::string& bytes);

// Clears the picture; true when the statement ran (also when it was already null).
bool ClearPostavkaImg(PostavkaImg which);

}  // namespace vido
