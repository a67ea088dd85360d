// SPDX-License-Identifier: MIT
// fuse_corrupt: a pass-through file system over a backing folder that hands
// back wrong data for one chosen block of one chosen file, so that a run
// with "Kontroller data" can be shown to catch corruption that really comes
// through the kernel. Every operation goes to the backing folder unchanged;
// only what read returns for the chosen block is altered, by file offset
// (the kernel's reads come in its own sizes, not in the program's blocks).
//
// Modes (--mode=, or a line "mode=..." in the control file):
//   none       pass everything through
//   flip       flip one bit of the block (--flip-byte=, --flip-bit=)
//   otherfile  the same block of another file in the same folder (--other=)
//   oldround   the block as it was written the time before: every write of
//              the block is kept, and a write after a new open of the file
//              moves the last one aside; that one is handed back. The copy
//              outlives the file, so the first round of a second run gets
//              the last round of the run before; other settings in the
//              control file start the copies afresh.
//   zeros      zeros in place of the block
//
//   fuse_corrupt [FUSE options] [--mode=M] [--file=FIL3] [--block=17]
//                [--block-size=4096] [--other=FIL4] [--flip-byte=1000]
//                [--flip-bit=3] [--control=FILE] [--direct-io | --keep-cache]
//                BACKING MOUNTPOINT
//
// The control file, read again whenever it changes (looked at on every open),
// holds lines key=value with the same keys as the options without "--".
// Every read that was altered is told on standard error, one line each.
// It always runs on one thread (-s): the kept copies have no lock.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

enum mode { MODE_NONE, MODE_FLIP, MODE_OTHERFILE, MODE_OLDROUND, MODE_ZEROS };
static const char *const mode_names[] = {"none", "flip", "otherfile", "oldround", "zeros"};

struct settings {
	char *mode;
	char *file;
	char *other;
	char *control;
	long block;
	long block_size;
	long flip_byte;
	long flip_bit;
	int direct_io;
	int keep_cache;
};

static struct settings opt = {
	.block = 17, .block_size = 4096, .flip_byte = 1000, .flip_bit = 3,
};

#define OPTION(t, p) {t, offsetof(struct settings, p), 1}
static const struct fuse_opt option_table[] = {
	OPTION("--mode=%s", mode),
	OPTION("--file=%s", file),
	OPTION("--other=%s", other),
	OPTION("--control=%s", control),
	OPTION("--block=%ld", block),
	OPTION("--block-size=%ld", block_size),
	OPTION("--flip-byte=%ld", flip_byte),
	OPTION("--flip-bit=%ld", flip_bit),
	OPTION("--direct-io", direct_io),
	OPTION("--keep-cache", keep_cache),
	FUSE_OPT_END,
};

// What is in force now: the options, then the control file over them.
static struct {
	enum mode mode;
	char file[256];
	char other[256];
	long block, block_size, flip_byte, flip_bit;
} now;

static int backing = -1;          // the backing folder
static struct timespec control_mtime;
static int control_seen;

// The kept writes of the chosen block, one entry per path (a run in a
// folder of the mount has one; a few folders are allowed for).
#define KEPT_PATHS 16
struct kept {
	char path[1024];
	unsigned char *cur, *prev;
	int has_cur, has_prev;
	int new_version;  // the next write of the block starts a new version
};
static struct kept kept[KEPT_PATHS];

static const char *rel(const char *path)
{
	while (*path == '/')
		++path;
	return *path ? path : ".";
}

static const char *base_name(const char *path)
{
	const char *slash = strrchr(path, '/');
	return slash ? slash + 1 : path;
}

static int parse_mode(const char *text, enum mode *out)
{
	for (size_t i = 0; i < sizeof mode_names / sizeof mode_names[0]; ++i) {
		if (strcmp(text, mode_names[i]) == 0) {
			*out = (enum mode)i;
			return 0;
		}
	}
	return -1;
}

static void set_value(const char *key, const char *value)
{
	if (strcmp(key, "mode") == 0) {
		if (parse_mode(value, &now.mode) != 0)
			fprintf(stderr, "fuse_corrupt: unknown mode '%s', left at %s\n", value, mode_names[now.mode]);
	} else if (strcmp(key, "file") == 0) {
		snprintf(now.file, sizeof now.file, "%s", value);
	} else if (strcmp(key, "other") == 0) {
		snprintf(now.other, sizeof now.other, "%s", value);
	} else if (strcmp(key, "block") == 0) {
		now.block = atol(value);
	} else if (strcmp(key, "block-size") == 0) {
		const long bs = atol(value);
		if (bs > 0)
			now.block_size = bs;
	} else if (strcmp(key, "flip-byte") == 0) {
		now.flip_byte = atol(value);
	} else if (strcmp(key, "flip-bit") == 0) {
		now.flip_bit = atol(value) & 7;
	} else {
		fprintf(stderr, "fuse_corrupt: unknown key '%s' in the control file\n", key);
	}
}

static void drop_kept(void)
{
	for (int i = 0; i < KEPT_PATHS; ++i) {
		free(kept[i].cur);
		free(kept[i].prev);
	}
	memset(kept, 0, sizeof kept);
}

static void reset_from_options(void)
{
	now.mode = MODE_NONE;
	if (opt.mode && parse_mode(opt.mode, &now.mode) != 0)
		fprintf(stderr, "fuse_corrupt: unknown mode '%s'\n", opt.mode);
	snprintf(now.file, sizeof now.file, "%s", opt.file ? opt.file : "FIL3");
	snprintf(now.other, sizeof now.other, "%s", opt.other ? opt.other : "FIL4");
	now.block = opt.block;
	now.block_size = opt.block_size > 0 ? opt.block_size : 4096;
	now.flip_byte = opt.flip_byte;
	now.flip_bit = opt.flip_bit & 7;
}

// Reads the control file again when it changed since the last look.
static void look_at_control(void)
{
	if (!opt.control)
		return;
	struct stat st;
	if (stat(opt.control, &st) != 0)
		return;
	if (control_seen && st.st_mtim.tv_sec == control_mtime.tv_sec && st.st_mtim.tv_nsec == control_mtime.tv_nsec)
		return;
	FILE *f = fopen(opt.control, "r");
	if (!f)
		return;
	control_seen = 1;
	control_mtime = st.st_mtim;
	const enum mode mode_before = now.mode;
	const long block_before = now.block, size_before = now.block_size;
	char file_before[sizeof now.file];
	memcpy(file_before, now.file, sizeof file_before);
	reset_from_options();
	char line[512];
	while (fgets(line, sizeof line, f)) {
		line[strcspn(line, "\r\n")] = 0;
		char *eq = strchr(line, '=');
		if (line[0] == '#' || !eq)
			continue;
		*eq = 0;
		set_value(line, eq + 1);
	}
	fclose(f);
	// Other settings start the kept copies afresh; the same ones again keep
	// them, so that a second run in mode oldround meets the first run's.
	if (now.mode != mode_before || now.block != block_before || now.block_size != size_before
	    || strcmp(now.file, file_before) != 0)
		drop_kept();
	fprintf(stderr, "fuse_corrupt: mode %s, %s block %ld of %ld bytes\n", mode_names[now.mode], now.file,
		now.block, now.block_size);
}

static int is_chosen(const char *path) { return strcmp(base_name(path), now.file) == 0; }

static struct kept *kept_for(const char *path, int make)
{
	struct kept *free_slot = NULL;
	for (int i = 0; i < KEPT_PATHS; ++i) {
		if (kept[i].cur && strcmp(kept[i].path, path) == 0)
			return &kept[i];
		if (!kept[i].cur && !free_slot)
			free_slot = &kept[i];
	}
	if (!make || !free_slot)
		return NULL;
	free_slot->cur = calloc(1, (size_t)now.block_size);
	free_slot->prev = calloc(1, (size_t)now.block_size);
	if (!free_slot->cur || !free_slot->prev) {
		free(free_slot->cur);
		free(free_slot->prev);
		free_slot->cur = free_slot->prev = NULL;
		return NULL;
	}
	snprintf(free_slot->path, sizeof free_slot->path, "%s", path);
	free_slot->has_cur = free_slot->has_prev = 0;
	free_slot->new_version = 1;
	return free_slot;
}

// Where [off, off + size) and the chosen block meet.
static int overlap(off_t off, size_t size, off_t *from, off_t *to)
{
	const off_t start = (off_t)now.block * now.block_size;
	const off_t end = start + now.block_size;
	*from = off > start ? off : start;
	*to = off + (off_t)size < end ? off + (off_t)size : end;
	return *from < *to;
}

static void note_open(const char *path)
{
	look_at_control();
	if (!is_chosen(path))
		return;
	struct kept *k = kept_for(path, 1);
	if (k)
		k->new_version = 1;
}

static void keep_write(const char *path, const char *buf, size_t size, off_t off)
{
	off_t from, to;
	if (!is_chosen(path) || !overlap(off, size, &from, &to))
		return;
	struct kept *k = kept_for(path, 1);
	if (!k)
		return;
	if (k->new_version) {
		if (k->has_cur) {
			memcpy(k->prev, k->cur, (size_t)now.block_size);
			k->has_prev = 1;
		}
		k->new_version = 0;
	}
	const off_t start = (off_t)now.block * now.block_size;
	memcpy(k->cur + (from - start), buf + (from - off), (size_t)(to - from));
	k->has_cur = 1;
}

static void corrupt_read(const char *path, char *buf, size_t got, off_t off)
{
	off_t from, to;
	if (now.mode == MODE_NONE || !is_chosen(path) || !overlap(off, got, &from, &to))
		return;
	const off_t start = (off_t)now.block * now.block_size;
	char *at = buf + (from - off);
	const size_t n = (size_t)(to - from);
	switch (now.mode) {
	case MODE_FLIP: {
		const off_t byte = start + now.flip_byte;
		if (byte < from || byte >= to)
			return;
		buf[byte - off] ^= (char)(1u << now.flip_bit);
		fprintf(stderr, "fuse_corrupt: flip %s byte %lld bit %ld (read of %zu bytes at %lld)\n", path,
			(long long)byte, now.flip_bit, got, (long long)off);
		return;
	}
	case MODE_ZEROS:
		memset(at, 0, n);
		break;
	case MODE_OTHERFILE: {
		char other[1200];
		const char *slash = strrchr(path, '/');
		snprintf(other, sizeof other, "%.*s%s", slash ? (int)(slash - path + 1) : 0, path, now.other);
		const int fd = openat(backing, rel(other), O_RDONLY);
		const ssize_t r = fd < 0 ? -1 : pread(fd, at, n, from);
		if (fd >= 0)
			close(fd);
		if (r != (ssize_t)n) {
			fprintf(stderr, "fuse_corrupt: otherfile: %s has no such block; %s left as it is\n", other, path);
			return;
		}
		break;
	}
	case MODE_OLDROUND: {
		const struct kept *k = kept_for(path, 0);
		if (!k || !k->has_prev)
			return;
		memcpy(at, k->prev + (from - start), n);
		break;
	}
	case MODE_NONE:
		return;
	}
	fprintf(stderr, "fuse_corrupt: %s %s bytes %lld..%lld (read of %zu bytes at %lld)\n", mode_names[now.mode], path,
		(long long)from, (long long)to - 1, got, (long long)off);
}

// --- pass-through -------------------------------------------------------

static void *cf_init(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
	cfg->use_ino = 1;
	// Attributes straight from the backing folder.
	if (opt.keep_cache)
		conn->want &= ~FUSE_CAP_AUTO_INVAL_DATA;  // a changed mtime must not drop the pages either
	cfg->attr_timeout = 0;
	cfg->entry_timeout = 0;
	cfg->negative_timeout = 0;
	return NULL;
}

static int cf_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
	const int rc = fi ? fstat((int)fi->fh, st) : fstatat(backing, rel(path), st, AT_SYMLINK_NOFOLLOW);
	return rc == 0 ? 0 : -errno;
}

static int cf_access(const char *path, int mask)
{
	return faccessat(backing, rel(path), mask, 0) == 0 ? 0 : -errno;
}

static int cf_readlink(const char *path, char *buf, size_t size)
{
	const ssize_t n = readlinkat(backing, rel(path), buf, size - 1);
	if (n < 0)
		return -errno;
	buf[n] = 0;
	return 0;
}

static int cf_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t off, struct fuse_file_info *fi,
		      enum fuse_readdir_flags flags)
{
	(void)off;
	(void)fi;
	(void)flags;
	const int fd = openat(backing, rel(path), O_RDONLY | O_DIRECTORY);
	if (fd < 0)
		return -errno;
	DIR *d = fdopendir(fd);
	if (!d) {
		close(fd);
		return -errno;
	}
	struct dirent *e;
	while ((e = readdir(d)) != NULL) {
		struct stat st = {0};
		st.st_ino = e->d_ino;
		st.st_mode = (mode_t)DTTOIF(e->d_type);
		if (fill(buf, e->d_name, &st, 0, 0))
			break;
	}
	closedir(d);
	return 0;
}

static int cf_mkdir(const char *path, mode_t mode) { return mkdirat(backing, rel(path), mode) == 0 ? 0 : -errno; }

static int cf_unlink(const char *path) { return unlinkat(backing, rel(path), 0) == 0 ? 0 : -errno; }

static int cf_rmdir(const char *path) { return unlinkat(backing, rel(path), AT_REMOVEDIR) == 0 ? 0 : -errno; }

static int cf_symlink(const char *to, const char *path) { return symlinkat(to, backing, rel(path)) == 0 ? 0 : -errno; }

static int cf_rename(const char *from, const char *to, unsigned int flags)
{
	return renameat2(backing, rel(from), backing, rel(to), flags) == 0 ? 0 : -errno;
}

static int cf_link(const char *from, const char *to)
{
	return linkat(backing, rel(from), backing, rel(to), 0) == 0 ? 0 : -errno;
}

static int cf_chmod(const char *path, mode_t mode, struct fuse_file_info *fi)
{
	const int rc = fi ? fchmod((int)fi->fh, mode) : fchmodat(backing, rel(path), mode, 0);
	return rc == 0 ? 0 : -errno;
}

static int cf_chown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi)
{
	const int rc = fi ? fchown((int)fi->fh, uid, gid) : fchownat(backing, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW);
	return rc == 0 ? 0 : -errno;
}

static int cf_truncate(const char *path, off_t size, struct fuse_file_info *fi)
{
	int rc;
	if (fi) {
		rc = ftruncate((int)fi->fh, size);
	} else {
		const int fd = openat(backing, rel(path), O_WRONLY);
		if (fd < 0)
			return -errno;
		rc = ftruncate(fd, size);
		const int saved = errno;
		close(fd);
		errno = saved;
	}
	if (rc != 0)
		return -errno;
	note_open(path);
	return 0;
}

static int cf_utimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi)
{
	const int rc = fi ? futimens((int)fi->fh, tv) : utimensat(backing, rel(path), tv, AT_SYMLINK_NOFOLLOW);
	return rc == 0 ? 0 : -errno;
}

// How the kernel may cache the file's pages: by default they are dropped at
// every open, so a read after a reopen comes here; --direct-io sends every
// read here, in the caller's own sizes; --keep-cache keeps the pages written,
// and the reads of a run that reads back what it wrote may never come.
static void set_caching(struct fuse_file_info *fi)
{
	fi->direct_io = opt.direct_io ? 1 : 0;
	fi->keep_cache = opt.keep_cache ? 1 : 0;
}

static int cf_create(const char *path, mode_t mode, struct fuse_file_info *fi)
{
	const int fd = openat(backing, rel(path), fi->flags & ~O_DIRECT, mode);
	if (fd < 0)
		return -errno;
	fi->fh = (uint64_t)fd;
	set_caching(fi);
	note_open(path);
	return 0;
}

static int cf_open(const char *path, struct fuse_file_info *fi)
{
	const int fd = openat(backing, rel(path), fi->flags & ~O_DIRECT);
	if (fd < 0)
		return -errno;
	fi->fh = (uint64_t)fd;
	set_caching(fi);
	if ((fi->flags & O_ACCMODE) != O_RDONLY || (fi->flags & O_TRUNC))
		note_open(path);
	else
		look_at_control();
	return 0;
}

static int cf_read(const char *path, char *buf, size_t size, off_t off, struct fuse_file_info *fi)
{
	const ssize_t n = pread((int)fi->fh, buf, size, off);
	if (n < 0)
		return -errno;
	corrupt_read(path, buf, (size_t)n, off);
	return (int)n;
}

static int cf_write(const char *path, const char *buf, size_t size, off_t off, struct fuse_file_info *fi)
{
	const ssize_t n = pwrite((int)fi->fh, buf, size, off);
	if (n < 0)
		return -errno;
	keep_write(path, buf, (size_t)n, off);
	return (int)n;
}

static int cf_statfs(const char *path, struct statvfs *st)
{
	(void)path;
	return fstatvfs(backing, st) == 0 ? 0 : -errno;
}

static int cf_flush(const char *path, struct fuse_file_info *fi)
{
	(void)path;
	// A close of a duplicate reports what a close of the file would.
	const int fd = dup((int)fi->fh);
	if (fd < 0)
		return -errno;
	return close(fd) == 0 ? 0 : -errno;
}

static int cf_release(const char *path, struct fuse_file_info *fi)
{
	(void)path;
	close((int)fi->fh);
	return 0;
}

static int cf_fsync(const char *path, int datasync, struct fuse_file_info *fi)
{
	(void)path;
	const int rc = datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
	return rc == 0 ? 0 : -errno;
}

static int cf_fallocate(const char *path, int mode, off_t off, off_t len, struct fuse_file_info *fi)
{
	(void)path;
	return fallocate((int)fi->fh, mode, off, len) == 0 ? 0 : -errno;
}

static const struct fuse_operations ops = {
	.init = cf_init,
	.getattr = cf_getattr,
	.access = cf_access,
	.readlink = cf_readlink,
	.readdir = cf_readdir,
	.mkdir = cf_mkdir,
	.symlink = cf_symlink,
	.unlink = cf_unlink,
	.rmdir = cf_rmdir,
	.rename = cf_rename,
	.link = cf_link,
	.chmod = cf_chmod,
	.chown = cf_chown,
	.truncate = cf_truncate,
	.utimens = cf_utimens,
	.create = cf_create,
	.open = cf_open,
	.read = cf_read,
	.write = cf_write,
	.statfs = cf_statfs,
	.flush = cf_flush,
	.release = cf_release,
	.fsync = cf_fsync,
	.fallocate = cf_fallocate,
};

// The first of the two plain arguments is the backing folder; FUSE gets
// the rest.
static char *backing_path;
static int take_backing(void *data, const char *arg, int key, struct fuse_args *outargs)
{
	(void)data;
	(void)outargs;
	if (key == FUSE_OPT_KEY_NONOPT && !backing_path) {
		backing_path = strdup(arg);
		return 0;
	}
	return 1;
}

int main(int argc, char *argv[])
{
	struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
	if (fuse_opt_parse(&args, &opt, option_table, take_backing) != 0)
		return 2;
	if (!backing_path) {
		fprintf(stderr, "usage: fuse_corrupt [FUSE options] [--mode=M] ... BACKING MOUNTPOINT\n");
		return 2;
	}
	backing = open(backing_path, O_RDONLY | O_DIRECTORY);
	if (backing < 0) {
		perror(backing_path);
		return 2;
	}
	fuse_opt_add_arg(&args, "-s");
	reset_from_options();
	look_at_control();
	umask(0);
	const int rc = fuse_main(args.argc, args.argv, &ops, NULL);
	fuse_opt_free_args(&args);
	drop_kept();
	close(backing);
	return rc;
}
