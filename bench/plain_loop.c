#include "plain_loop.h"

#include <string.h>

#include "kxplatform.h"

enum { MAX_LINE = 1024 };
enum Kind { NONE, NUMBER, STRING };

/* What kxcpu fills an output with before the call, to tell whether it was
 * written. */
#define MARKER_BYTE 0xC3
#define MARKER 0xC3C3C3C3u

typedef struct Column {
    const char* key;
    int in_table;
    int right;
} Column;

static const Column convert_columns[] = {
    {"line", 1, 1},          {"input", 1, 0},        {"result", 1, 0},          {"result_name", 0, 0},
    {"device", 1, 0},        {"device_code", 1, 0},  {"device_number", 1, 1},   {"ext_device", 1, 0},
    {"ext_device_code", 1, 0}, {"ext_number", 1, 1}, {"record", 1, 0},          {"access_size", 1, 1},
    {"address_word", 1, 0},  {"points", 1, 1},       {"meaning", 1, 0}};
static const Column check_columns[] = {
    {"line", 1, 1},  {"input", 1, 0},       {"result", 1, 0},       {"result_name", 0, 0}, {"result_text", 1, 0},
    {"radix", 1, 1}, {"access_size", 1, 1}, {"address_word", 1, 0}, {"points", 1, 1},     {"meaning", 1, 0}};

/* One row being written: the loop, the stream, the column reached and the
 * row's bytes so far (written with one call at its end). */
typedef struct Row {
    PlainLoop* loop;
    FILE* out;
    const Column* columns;
    size_t count;
    size_t column;
    size_t last_shown;
    size_t size;
    char bytes[64 * MAX_LINE];
} Row;

static void add(Row* row, const char* text, size_t size) {
    memcpy(row->bytes + row->size, text, size);
    row->size += size;
}

static void add_blanks(Row* row, size_t count) {
    memset(row->bytes + row->size, ' ', count);
    row->size += count;
}

static void end_row(Row* row) {
    row->bytes[row->size++] = '\n';
    fwrite(row->bytes, 1, row->size, row->out);
    row->size = 0;
}

static char* decimal(char* end, unsigned long long value) {
    do {
        *--end = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

static size_t hex(char* out, unsigned long long value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    out[0] = '0';
    out[1] = 'x';
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[2 + i] = kDigits[value & 0xF];
    return (size_t)digits + 2;
}

static size_t record_text(char* out, const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    static const size_t kFields[] = {1, 1, 4, 4, 2, 2, 1, 1};
    size_t at = 0, n = 0;
    for (size_t f = 0; f < 8 && at + kFields[f] <= size; ++f) {
        if (at != 0) out[n++] = ' ';
        for (size_t end = at + kFields[f]; at < end; ++at) {
            out[n++] = kDigits[bytes[at] >> 4];
            out[n++] = kDigits[bytes[at] & 0xF];
        }
    }
    return n;
}

/* text as the format writes it, into shown; its length. */
static size_t shown_text(int format, const char* text, size_t size, char* shown) {
    static const char kHex[] = "0123456789abcdef";
    size_t n = 0;
    int quote = 0;
    if (format == PLAIN_JSON) shown[n++] = '"';
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = (unsigned char)text[i];
        const char* escape = c == '\t' ? "\\t" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : NULL;
        if (format == PLAIN_CSV) {
            quote |= c == ',' || c == '"' || c == '\r' || c == '\n';
            if (c == '"') shown[n++] = '"';
            shown[n++] = (char)c;
        } else if (format == PLAIN_JSON && (c == '"' || c == '\\')) {
            shown[n++] = '\\';
            shown[n++] = (char)c;
        } else if (escape != NULL) {
            shown[n++] = escape[0];
            shown[n++] = escape[1];
        } else if (c < 0x20 || (c == 0x7F && format == PLAIN_TABLE)) {
            memcpy(shown + n, format == PLAIN_JSON ? "\\u00" : "\\x", format == PLAIN_JSON ? 4 : 2);
            n += format == PLAIN_JSON ? 4 : 2;
            shown[n++] = kHex[c >> 4];
            shown[n++] = kHex[c & 0xF];
        } else {
            shown[n++] = (char)c;
        }
    }
    if (format == PLAIN_JSON) shown[n++] = '"';
    if (quote) {
        memmove(shown + 1, shown, n);
        shown[0] = '"';
        shown[n + 1] = '"';
        n += 2;
    }
    return n;
}

static void put(Row* row, enum Kind kind, const char* text, size_t size) {
    PlainLoop* loop = row->loop;
    const size_t c = row->column++;
    char shown[8 * MAX_LINE];
    if (kind == NONE) {
        text = loop->format == PLAIN_TABLE ? "-" : loop->format == PLAIN_JSON ? "null" : "";
        size = strlen(text);
    } else if (kind == STRING || loop->format == PLAIN_TABLE) {
        size = shown_text(loop->format, text, size, shown);
        text = shown;
    }
    if (loop->measure) {
        if (loop->format == PLAIN_TABLE && row->columns[c].in_table && size > loop->widths[c]) loop->widths[c] = size;
        return;
    }
    if (loop->format == PLAIN_JSON) {
        add(row, c == 0 ? "{\"" : ",\"", 2);
        add(row, row->columns[c].key, strlen(row->columns[c].key));
        add(row, "\":", 2);
        add(row, text, size);
        if (c + 1 == row->count) {
            add(row, "}", 1);
            end_row(row);
        }
        return;
    }
    if (loop->format == PLAIN_CSV) {
        if (c != 0) add(row, ",", 1);
        add(row, text, size);
        if (c + 1 == row->count) end_row(row);
        return;
    }
    if (!row->columns[c].in_table) return;
    const size_t pad = loop->widths[c] - size;
    if (row->columns[c].right) add_blanks(row, pad);
    add(row, text, size);
    if (c == row->last_shown)
        end_row(row);
    else
        add_blanks(row, (row->columns[c].right ? 0 : pad) + 2);
}

static void put_text(Row* row, const char* text) {
    if (text == NULL || *text == '\0')
        put(row, NONE, NULL, 0);
    else
        put(row, STRING, text, strlen(text));
}

static void put_number(Row* row, unsigned long long value, int negative) {
    char digits[24];
    char* start = decimal(digits + sizeof digits, value);
    if (negative) *--start = '-';
    put(row, NUMBER, start, (size_t)(digits + sizeof digits - start));
}

static void put_hex(Row* row, unsigned long long value, int digits) {
    char text[24];
    put(row, STRING, text, hex(text, value, digits));
}

static void put_signed(Row* row, int32_t value) {
    put_number(row, value < 0 ? 0ull - (unsigned long long)(long long)value : (unsigned long long)value, value < 0);
}

static void put_header(Row* row) {
    for (size_t c = 0; c < row->count; ++c) {
        /* The key, in upper case with blanks for the table. */
        char header[32];
        const size_t n = strlen(row->columns[c].key);
        for (size_t i = 0; i < n; ++i) {
            const char k = row->columns[c].key[i];
            header[i] = row->loop->format == PLAIN_CSV ? k : k == '_' ? ' ' : (char)(k - 'a' + 'A');
        }
        put(row, NUMBER, header, n);
    }
}

static void convert_row(Row* row, kx_wstr* text) {
    PlainLoop* loop = row->loop;
    EDevCode record;
    memset(&record, MARKER_BYTE, sizeof record);
    int32_t points = KXCPU_NONE;
    uint32_t access_size = MARKER, address_word = MARKER;
    uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, (uintptr_t)text, (uintptr_t)&record, (uintptr_t)&points,
                                             (uintptr_t)&access_size, (uintptr_t)&address_word};
    DeviceConvertRequest request = {KXCPU_KIND_CONVERT, words};
    const uint32_t result = loop->convert(loop->cpu, &request);
    unsigned char marker[sizeof(DevCode)];
    memset(marker, MARKER_BYTE, sizeof marker);
    const int written = memcmp(&record, marker, sizeof(DevCode)) != 0;
    put_hex(row, result, 8);
    put_text(row, kxcpu_result_name(result));
    if (written) {
        char bytes[64];
        put_text(row, loop->device_names[record.DeviceCode]);
        put_hex(row, record.DeviceCode, 2);
        put_number(row, record.DeviceNumber, 0);
        put_text(row, loop->device_names[record.ExtDeviceCode]);
        put_hex(row, record.ExtDeviceCode, 2);
        put_number(row, record.ExtNumber, 0);
        put(row, STRING, bytes, record_text(bytes, (const unsigned char*)&record, sizeof(DevCode)));
    } else {
        for (int i = 0; i < 7; ++i) put(row, NONE, NULL, 0);
    }
    if (access_size != MARKER)
        put_number(row, access_size, 0);
    else
        put(row, NONE, NULL, 0);
    if (address_word != MARKER)
        put_hex(row, address_word, 8);
    else
        put(row, NONE, NULL, 0);
    put_signed(row, points);
}

static void check_row(Row* row, kx_wstr text) {
    PlainLoop* loop = row->loop;
    DeviceCheckConvertRequest request = {text, 0xFFFFFFFFu, 0, NULL, MARKER, MARKER, MARKER};
    const uint32_t result = loop->check(loop->cpu, &request);
    put_hex(row, result, 8);
    put_text(row, kxcpu_result_name(result));
    if (request.ResultText != NULL || result == KXCPU_OK) {
        char canonical[4 * MAX_LINE];
        const size_t size = kx_wstr_to_utf8(request.ResultText, canonical, sizeof canonical);
        put(row, STRING, canonical, size < sizeof canonical ? size : sizeof canonical - 1);
    } else {
        put(row, NONE, NULL, 0);
    }
    kx_wstr_release(request.ResultText);
    if (request.Radix != MARKER)
        put_number(row, request.Radix, 0);
    else
        put(row, NONE, NULL, 0);
    if (request.AccessSize != MARKER)
        put_number(row, request.AccessSize, 0);
    else
        put(row, NONE, NULL, 0);
    if (request.AddressWord != MARKER)
        put_hex(row, request.AddressWord, 8);
    else
        put(row, NONE, NULL, 0);
    put_signed(row, (int32_t)request.PointCount);
}

int plain_loop_run(PlainLoop* loop, FILE* in, FILE* out) {
    static Row row;
    row.loop = loop;
    row.out = out;
    row.columns = loop->command == PLAIN_CHECK ? check_columns : convert_columns;
    row.size = 0;
    row.column = 0;
    row.count = loop->command == PLAIN_CHECK ? sizeof check_columns / sizeof check_columns[0]
                                             : sizeof convert_columns / sizeof convert_columns[0];
    row.last_shown = row.count - 1;
    if (loop->format != PLAIN_JSON) put_header(&row);
    char line[MAX_LINE + 2];
    char16_t units[MAX_LINE];
    /* Made with room for the longest line, then written over line by line. */
    for (size_t i = 0; i < MAX_LINE; ++i) units[i] = u' ';
    kx_wstr text = kx_wstr_from_utf16(units, MAX_LINE);
    unsigned long long number = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        size_t size = strlen(line);
        if (size == 0 || line[size - 1] != '\n') return -1;
        line[--size] = '\0';
        ++number;
        if (line[0] == '#') continue; /* a comment, as kxcpu reads a list */
        for (size_t i = 0; i < size; ++i) units[i] = (unsigned char)line[i];
        if (kx_wstr_overwrite(text, units, size) != 0 && kx_wstr_assign(&text, units, size) != 0) return -1;
        row.column = 0;
        put_number(&row, number, 0);
        put(&row, STRING, line, size);
        if (loop->command == PLAIN_CHECK)
            check_row(&row, text);
        else
            convert_row(&row, &text);
        const char* meaning = loop->meanings[(number - 1) % loop->meaning_count];
        put(&row, STRING, meaning, strlen(meaning));
    }
    kx_wstr_release(text);
    return 0;
}
