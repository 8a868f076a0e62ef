// List-directed output.
//
// This folder owns the item calls of output statements and the layout of a
// list-directed statement's items into records (output.cpp, with the
// usual case inline in list_record.h), and the hand-over of every record
// to its connection: the transfer buffer of a file, or a console or
// device line with its line control.  An item of a formatted statement
// is handed to the format engine.  It calls the number texts, the
// connections' transfer buffer, the statement state and the frame's
// error reports.
#ifndef UNITIO_OUTPUT_OUTPUT_H
#define UNITIO_OUTPUT_OUTPUT_H

namespace unitio::detail {

struct Connection;

// Ends an open console or device line with CR LF.
void end_console_line(Connection *c);
// Lays out the items of the output statement in progress on `c`: its
// first record opened (begin_layout, list_record.h), items placed in
// order (in one run or in several, with the same records), the last
// record ended.
void lay_out_items(Connection *c, const unsigned char *item, const unsigned char *end);
void end_layout(Connection *c);
// Writes the line control that a console or device record's first
// character selects (none after a record that kept its line open) and
// returns the handle the record goes to.
int begin_device_record(Connection *c, char first);

// Places a number's text of `length` characters right-justified in a
// field of `width` columns (one more after a number), in a new record
// when the one being made has no room for it; F6602 for a field that no
// record has room for.
void place_number_text(Connection *c, const char *text, int length, int width);
// Lays out a stored item of the kinds of item_kinds.cpp (int8, complex)
// at `item` and returns the bytes it takes beyond item_head_bytes.
int lay_out_other_kind(Connection *c, const unsigned char *item);

}  // namespace unitio::detail

#endif
