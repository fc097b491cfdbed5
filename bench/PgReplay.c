/* Runs a recorded series of statements on one libpq connection, as a program that knows its
 * statements in advance would: each text run more than once is prepared once and then run
 * with its values; a text run once goes with its values in one message; plain statements go
 * as they are. Every column of every row is read. Prints the time the series took.
 *
 *   kelvora_pg_replay <host> <port> <user> <password> <dbname> <recording> [<runs>]
 *
 * With more than one run (a series that only reads), the first warms the connection, as a
 * program's pages have been shown before, and the median of the others is printed.
 *
 * The recording holds, per statement, a line "S <bytes>" (plain) or "E <bytes> <values>"
 * (with values) followed by the text, then for each value a line "<bytes>" (-1: null)
 * followed by the value. */
#include <libpq-fe.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct
{
    int plain;
    char* text;
    int text_id;
    int count;
    char** values;
    int* lengths;
} Statement;

typedef struct
{
    char* text;
    int uses;
    int prepared;
} Text;

static Statement* statements;
static int statement_count;
static Text* texts;
static int text_count;

static char* read_bytes(FILE* f, long n)
{
    char* s = malloc((size_t)n + 1);
    if (!s || fread(s, 1, (size_t)n, f) != (size_t)n) {
        fprintf(stderr, "the recording is cut short\n");
        exit(2);
    }
    s[n] = 0;
    fgetc(f); /* the line end after the bytes */
    return s;
}

static int text_id(char* text)
{
    for (int i = text_count - 1; i >= 0; --i)
        if (strcmp(texts[i].text, text) == 0) {
            free(text);
            return i;
        }
    texts = realloc(texts, sizeof(Text) * (size_t)(text_count + 1));
    texts[text_count].text = text;
    texts[text_count].uses = 0;
    texts[text_count].prepared = 0;
    return text_count++;
}

static void load(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(2);
    }
    char kind;
    long bytes;
    while (fscanf(f, " %c %ld", &kind, &bytes) == 2) {
        int values = 0;
        if (kind == 'E' && fscanf(f, "%d", &values) != 1)
            exit(2);
        fgetc(f);
        Statement s;
        s.plain = kind == 'S';
        s.text_id = text_id(read_bytes(f, bytes));
        s.text = texts[s.text_id].text;
        s.count = values;
        s.values = calloc((size_t)values + 1, sizeof(char*));
        s.lengths = calloc((size_t)values + 1, sizeof(int));
        for (int i = 0; i < values; ++i) {
            long length;
            if (fscanf(f, "%ld", &length) != 1)
                exit(2);
            fgetc(f);
            s.lengths[i] = (int)length;
            s.values[i] = length < 0 ? NULL : read_bytes(f, length);
        }
        if (!s.plain)
            texts[s.text_id].uses++;
        statements = realloc(statements, sizeof(Statement) * (size_t)(statement_count + 1));
        statements[statement_count++] = s;
    }
    fclose(f);
}

/* Every value of every row, read in the type the server sent it in. */
static double read_rows(PGresult* r, long* rows)
{
    double sum = 0;
    const int n = PQntuples(r);
    const int m = PQnfields(r);
    for (int row = 0; row < n; ++row) {
        for (int c = 0; c < m; ++c) {
            if (PQgetisnull(r, row, c))
                continue;
            const char* v = PQgetvalue(r, row, c);
            switch (PQftype(r, c)) {
            case 20: case 21: case 23:
                sum += (double)strtoll(v, NULL, 10);
                break;
            case 700: case 701: case 1700:
                sum += strtod(v, NULL);
                break;
            default: {
                /* Text is read through, as a page that shows it must: not only its length. */
                const int length = PQgetlength(r, row, c);
                unsigned bytes = 0;
                for (int i = 0; i < length; ++i)
                    bytes += (unsigned char)v[i];
                sum += (double)length + (double)(bytes & 1u);
                break;
            }
            }
        }
    }
    *rows += n;
    return sum;
}

static int by_value(const void* a, const void* b)
{
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv)
{
    if (argc != 7 && argc != 8) {
        fprintf(stderr, "usage: %s host port user password dbname recording [runs]\n", argv[0]);
        return 2;
    }
    /* The room one run's results took serves the next, as in a program that keeps running
     * (ours does): given back to the system after every run, it would be taken and cleared
     * again, a page at a time, and that would be timed as the statements' work. */
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    load(argv[6]);
    const int runs = argc == 8 ? atoi(argv[7]) : 1;
    double times[64];
    if (runs < 1 || runs > 64)
        return 2;
    const char* keys[] = {"host", "port", "user", "password", "dbname", "client_encoding", NULL};
    const char* values[] = {argv[1], argv[2], argv[3], argv[4], argv[5], "UTF8", NULL};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    struct timespec start, end;
    long rows = 0;
    long failures = 0;
    double sum = 0;
    char name[32];
    for (int run = 0; run < runs; ++run) {
    rows = 0;
    sum = 0;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 0; i < statement_count; ++i) {
        Statement* s = &statements[i];
        PGresult* r;
        if (s->plain) {
            r = PQexec(conn, s->text);
        } else if (texts[s->text_id].uses > 1) {
            snprintf(name, sizeof name, "s%d", s->text_id);
            if (!texts[s->text_id].prepared) {
                PQclear(PQprepare(conn, name, s->text, s->count, NULL));
                texts[s->text_id].prepared = 1;
            }
            r = PQexecPrepared(conn, name, s->count, (const char* const*)s->values, s->lengths, NULL, 0);
        } else {
            r = PQexecParams(conn, s->text, s->count, NULL, (const char* const*)s->values, s->lengths, NULL, 0);
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK)
            sum += read_rows(r, &rows);
        else if (status != PGRES_COMMAND_OK)
            ++failures;
        PQclear(r);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    times[run] = (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
    }
    /* The first of several runs only warmed the connection. */
    const int from = runs > 1 ? 1 : 0;
    qsort(times + from, (size_t)(runs - from), sizeof(double), by_value);
    const int measured = runs - from;
    const double ms = measured % 2 ? times[from + measured / 2]
                                   : (times[from + measured / 2 - 1] + times[from + measured / 2]) / 2;
    printf("REPLAY %.3f ms, %d statements, %d texts, %ld rows, %ld failed, check %.2f\n", ms, statement_count,
           text_count, rows, failures, sum);
    PQfinish(conn);
    return failures ? 1 : 0;
}
