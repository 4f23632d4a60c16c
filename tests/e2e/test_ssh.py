"""A cashier at another station, over a real ssh login: the test starts its
own OpenSSH server on the loopback with a throw-away host key and user key,
logs in with `ssh -tt` from a tmux terminal and runs the program there, on
the same folder as a window on this host."""

import getpass
import os
import shutil
import signal
import socket
import subprocess
import time

import terminal
from kovra import MOSCOW_TRAIN, TVER_TRAIN, ticket, train_record
from steps import BOOKING_FIELDS, PAUSE, end_pause, fill, start_booking

SSHD = "/usr/sbin/sshd"
BASE = MOSCOW_TRAIN + TVER_TRAIN


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def processes_of(executable):
    """The processes that run `executable`, with their command lines."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") == os.path.realpath(executable):
                with open(f"/proc/{entry}/cmdline", "rb") as source:
                    found[int(entry)] = source.read().replace(b"\0", b" ").decode()
        except OSError:
            pass
    return found


class SshServer:
    """sshd on a free loopback port, with keys and a configuration of its own
    in `folder`."""

    def __init__(self, folder):
        self.port = free_port()
        self.user_key = os.path.join(folder, "user_key")
        host_key = os.path.join(folder, "host_key")
        for key in (host_key, self.user_key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key],
                           check=True)
        authorized = os.path.join(folder, "authorized_keys")
        shutil.copy(self.user_key + ".pub", authorized)
        config = os.path.join(folder, "sshd_config")
        with open(config, "w") as out:
            out.write(f"Port {self.port}\nListenAddress 127.0.0.1\nHostKey {host_key}\n"
                      f"AuthorizedKeysFile {authorized}\nPidFile {folder}/sshd.pid\n"
                      "UsePAM no\nStrictModes no\nPasswordAuthentication no\n"
                      "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                      "LogLevel ERROR\n")
        os.makedirs("/run/sshd", exist_ok=True)  # its privilege separation folder
        self.process = subprocess.Popen([SSHD, "-D", "-e", "-f", config],
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + terminal.DEADLINE_SECONDS
        while True:
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", self.port)) == 0:
                    break
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("sshd did not start")
            time.sleep(terminal.POLL_SECONDS)

    def login(self, command):
        """The ssh client's command line that runs `command` there."""
        return (f"ssh -tt -i {self.user_key} -p {self.port} -o StrictHostKeyChecking=no "
                f"-o UserKnownHostsFile=/dev/null -o LogLevel=ERROR "
                f"{getpass.getuser()}@127.0.0.1 '{command}'")

    def stop(self):
        self.process.terminate()
        self.process.wait()


class SshTest(terminal.TerminalTest):

    def setUp(self):
        super().setUp()
        if not os.path.exists(SSHD):
            self.skipTest("sshd is missing: make test installs openssh-server")
        keys = os.path.join(self.root, "ssh")
        os.mkdir(keys)
        self.server = SshServer(keys)
        self.addCleanup(self.server.stop)

    def test_a_booking_over_ssh_holds_its_train_until_the_login_drops(self):
        self.write_file("kovra.dat", BASE)
        remote = self.start(wrapper=self.server.login(f"cd {self.folder} && exec {{program}}"))
        start_booking(remote, "101")
        fill(remote, BOOKING_FIELDS, ["Иван Петров"])

        local = self.start()
        local.type("1")
        local.wait_for("  0|    101 | Москва       | 1850 | 05:50 |  22:30 |  04:20 | 120   | 45",
                       row=5)
        end_pause(local)

        clients = [pid for pid, line in processes_of(shutil.which("ssh")).items()
                   if f"-p {self.server.port} " in line]
        self.assertEqual(len(clients), 1, "the ssh client of the remote window")
        os.kill(clients[0], signal.SIGKILL)

        # Nothing of the dropped booking is written, and the hold is gone with
        # it: the local window books the same train at once.
        start_booking(local, "101")
        self.assertEqual(self.read_file("kovra.txt"), b"")  # made empty by the remote booking
        self.assertEqual(self.read_file("kovra.dat"), BASE)
        fill(local, BOOKING_FIELDS, ["Анна Смирнова", "4510 000001", "1"])
        self.assertEqual(self.read_file("kovra.txt"),
                         ticket("Анна Смирнова", "4510 000001", 101, "Москва", "22:30", "1"))
        self.assertEqual(self.read_file("kovra.dat"),
                         train_record(101, "Москва", 1850, (5, 50), (22, 30), (4, 20), 120, 44)
                         + TVER_TRAIN)
        self.assertRow(local.screen(), 7, PAUSE)


if __name__ == "__main__":
    terminal.main()
