// What the account operations leave for others to finish.
#ifndef FS_ACCOUNT_H
#define FS_ACCOUNT_H

// A password change cut off between its two writes left a note of the new
// hint: puts the hint of the password now in force in place and removes the
// note. Best effort (a later call tries again); called while the vault's
// exclusive lock is held, before anything else changes the root index.
void finish_password_change();

#endif
