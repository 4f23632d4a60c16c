"""An office's folder shared by cashiers who log in as different users: the
folder belongs to the office's group with the set-group-ID bit, and each
window runs as a user of its own (setpriv), which only root can start."""

import os
import shutil

OFFICE_GROUP = 4242


def skip_unless_users_can_be_made(test):
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        test.skipTest("needs root and setpriv to run windows as other users")


def make_group_folder(folder):
    """`folder` becomes the office's: its group's, 2770, on a way that every
    cashier may pass."""
    path = folder
    while path != "/":
        os.chmod(path, os.stat(path).st_mode | 0o011)
        path = os.path.dirname(path)
    os.chown(folder, 0, OFFICE_GROUP)
    os.chmod(folder, 0o2770)


def cashier(uid, umask="002"):
    """The wrapper that runs a window as user `uid` of the office's group."""
    return (f"umask {umask}; setpriv --reuid={uid} --regid={OFFICE_GROUP} --clear-groups "
            "{program}")
