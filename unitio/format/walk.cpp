// Format control: matching the items of a formatted statement with the
// data edit descriptors of its format, processing the control and string
// descriptors met on the way, repeat counts, groups and reversion.
#include "unitio/format/format.h"
#include "unitio/statement/statement.h"
#include "unitio/frame/frame.h"

namespace unitio::detail {

// Enters the group at `at`.  An empty group, "r()", does nothing in any
// of its copies: format control passes it in one step, as the bound on
// the control steps of a format counts it, whatever r is.
static void enter_group(FormatState *s, int32_t at) {
    if (s->format->items[at].link == at + 1) {
        s->at = at + 2;
        return;
    }
    if (s->depth == s->groups_capacity) {
        int32_t grown = s->groups_capacity ? s->groups_capacity * 2 : 16;
        s->groups = static_cast<GroupLevel *>(grow_storage(
            s->groups, size_t(s->depth) * sizeof(GroupLevel), size_t(grown) * sizeof(GroupLevel)));
        s->groups_capacity = grown;
    }
    s->groups[s->depth++] = GroupLevel{at, s->format->items[at].repeat - 1};
    s->at = at + 1;
}

// Processes the control or string descriptor or group boundary at `at`
// and moves on.
static void control_step(FormatState *s, const FormatItem &it, const FormatRecordActions &act) {
    switch (it.op) {
    case op_x: act.move_right(it.w); break;
    case op_t: act.move_to(it.w); break;
    case op_tl: act.move_left(it.w); break;
    case op_slash:
        for (int32_t i = 0; i < it.repeat; ++i)
            act.end_record();
        break;
    case op_scale: s->scale = it.w; break;
    case op_sign_plain: s->sign_plus = false; break;
    case op_sign_plus: s->sign_plus = true; break;
    case op_blank_null: s->blank_zero = false; break;
    case op_blank_zero: s->blank_zero = true; break;
    case op_dollar: s->dollar = true; break;
    case op_string: act.put_string(s->format->strings + it.link, it.w); break;
    case op_group:
        enter_group(s, s->at);
        return;
    case op_group_end: {
        GroupLevel &g = s->groups[s->depth - 1];
        if (g.left > 0) {
            --g.left;
            s->at = g.at + 1;
            return;
        }
        --s->depth;
        break;
    }
    default:  // op_colon: nothing while items remain
        break;
    }
    ++s->at;
}

const FormatItem *next_data_descriptor(FormatState *s, const FormatRecordActions &act) {
    const ParsedFormat *f = s->format;
    if (!f->has_data)
        rt_io_error(6903, statement.kind);
    for (;;) {
        const FormatItem &it = f->items[s->at];
        if (is_data_op(it.op)) {
            // The copies of a repeated descriptor are taken one item at a time.
            if (s->data_left == 0)
                s->data_left = it.repeat;
            if (--s->data_left == 0)
                ++s->at;
            return &it;
        }
        if (it.op == op_format_end) {
            // Reversion: the record ends, and control goes back to the last
            // group at the outermost level with its repeat count, or to the
            // first item.
            if (!f->reversion_has_data)
                rt_io_error(6903, statement.kind);
            act.end_record();
            s->depth = 0;
            s->at = f->reversion;
            if (f->items[s->at].op == op_group)
                enter_group(s, s->at);
            continue;
        }
        control_step(s, it, act);
    }
}

void finish_format(FormatState *s, const FormatRecordActions &act) {
    if (s->data_left > 0)
        return;  // in the middle of a repeated descriptor
    for (;;) {
        const FormatItem &it = s->format->items[s->at];
        if (is_data_op(it.op) || it.op == op_colon || it.op == op_format_end)
            return;
        control_step(s, it, act);
    }
}

}  // namespace unitio::detail
