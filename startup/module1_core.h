#pragma once
// Shared routines of the standard module that need no window: INI values of
// the lab result files, the two-part bank tests, the fixed page blocks.

#include "model/question_record.h"

#include <QString>
#include <optional>

namespace tamsel::Module1 {

// A value of an INI file as the lab grading reads it: a missing file,
// section or key reads as the file name itself (at most 59 characters), an
// empty value as the empty text, a present value cut to 59 characters.
// What is at the name but cannot be a result file (a named pipe, a file
// over kIniFileCap) reads as missing too, and *problem names it for the log.
QString read_ini_value(const QString& section, const QString& key, const QString& file,
                       QString* problem = nullptr);

// The same read on "out.ini" in the program folder (never the current
// directory). program_folder ends with "/".
QString read_out_ini(const QString& section, const QString& key, const QString& program_folder);

// True for the test ids of the two-part banks, compared exactly.
bool is_two_part_exam(const QString& test_id);
bool is_two_part_exam();  // on the loaded test

// The bank entry asked at a position when one sub-exam of a two-part bank is
// taken outside category mode; nullopt otherwise.
std::optional<int16> two_part_question(int16 position);

// The entry rule of a quiz run: quiz index q names entry quiz_start +
// (q - 1) x quiz_stride, which for one sub-exam of a two-part bank, outside
// category mode and outside a retake, indexes intro_list or icnd_list instead.
// nullopt when an index falls outside the tables (a damaged run state).
bool uses_sub_exam_list();
std::optional<int16> entry_of_quiz_index(int quiz_index);
// The entry asked at a position: the entry of quiz index ask_order(position).
std::optional<int16> entry_of_position(int position);

// The guard block written ahead of every question and answer page: it swallows
// script errors and blocks the context menu and text selection.
QString page_guard_script();

// The media-player block that embeds a tutor clip in a page. The file text is
// inserted as given.
QString media_player_html(const QString& file);

// The media command that plays a tutor clip: "play ", the name, two blanks.
QString play_media_command(const QString& name);

// What the user is told when the desktop opens no program for a page or file
// of the program (no browser set up): that it could not be opened, and where
// the file is, so that it can be opened by hand.
QString unopened_file_message(const QString& path);

// What the user is told when the desktop has no mail program for a mail
// link: that none is set up, and the address to write to by other means
// (none named: the message only).
QString unsent_mail_message(const QString& address);

}  // namespace tamsel::Module1
