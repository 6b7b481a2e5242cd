#!/usr/bin/env bash
# Backs up the backend's database and its password key in one go, so that each dump has the key
# that opens its passwords, but never in one place: the dump goes to BACKUP_DIR, the key to
# KEY_BACKUP_DIR (another disk or machine; whoever holds both can read every password).
# Run daily by tovra-backup.timer; keeps the last KEEP_DAYS days. pg_dump reads the database password
# from PGPASSFILE, which /etc/tovra-backend/backup may set with the other settings below.
set -euo pipefail

DB_URI=${DB_URI:-postgresql://tovra@db.internal:5432/tovra}
KEY_FILE=${KEY_FILE:-/etc/tovra-backend/password.key}
BACKUP_DIR=${BACKUP_DIR:-/var/backups/tovra/db}
KEY_BACKUP_DIR=${KEY_BACKUP_DIR:-/mnt/tovra-keys}
KEEP_DAYS=${KEEP_DAYS:-30}

stamp=$(date -u +%Y%m%dT%H%M%SZ)
umask 077
mkdir -p "$BACKUP_DIR" "$KEY_BACKUP_DIR"

case "$DB_URI" in
  postgres://*|postgresql://*)
    # A consistent snapshot while the servers keep running; restore with pg_restore.
    pg_dump --format=custom --file="$BACKUP_DIR/tovra-$stamp.dump.part" "$DB_URI"
    mv "$BACKUP_DIR/tovra-$stamp.dump.part" "$BACKUP_DIR/tovra-$stamp.dump"
    ;;
  *)
    # A SQLite file: its online backup, safe while the server writes.
    sqlite3 "$DB_URI" ".backup '$BACKUP_DIR/tovra-$stamp.db.part'"
    mv "$BACKUP_DIR/tovra-$stamp.db.part" "$BACKUP_DIR/tovra-$stamp.db"
    ;;
esac
cp "$KEY_FILE" "$KEY_BACKUP_DIR/password-$stamp.key"

find "$BACKUP_DIR" -name 'tovra-*' -mtime +"$KEEP_DAYS" -delete
find "$KEY_BACKUP_DIR" -name 'password-*.key' -mtime +"$KEEP_DAYS" -delete
echo "tovra-backup: $BACKUP_DIR/tovra-$stamp.* and $KEY_BACKUP_DIR/password-$stamp.key"
