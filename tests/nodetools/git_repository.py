"""A git repository in a temporary folder for the tests where git is the
subject: git's user and system configuration kept out (a home of its own),
a fixed author, and nodetools run in the work tree with that environment."""
import os
import subprocess


class GitRepository:
    """A repository in `folder`; `program` the nodetools to run in it."""

    def __init__(self, folder, program):
        self.folder = folder
        self.program = str(program)
        self.home = folder.parent / "home"
        self.home.mkdir(exist_ok=True)
        self.env = {**os.environ, "HOME": str(self.home), "GIT_CONFIG_GLOBAL": str(self.home / "gitconfig"),
                    "GIT_CONFIG_NOSYSTEM": "1", "XDG_CONFIG_HOME": str(self.home / "xdg"),
                    "GIT_AUTHOR_NAME": "A", "GIT_AUTHOR_EMAIL": "a@example.org", "GIT_COMMITTER_NAME": "A",
                    "GIT_COMMITTER_EMAIL": "a@example.org", "GIT_PAGER": "cat", "LC_ALL": "C"}
        folder.mkdir()
        self.git("init", "-q", "-b", "main")

    def git(self, *args, check=True):
        result = subprocess.run(["git", *args], cwd=self.folder, env=self.env, capture_output=True, timeout=600)
        if check and result.returncode != 0:
            raise AssertionError(f"git {' '.join(args)}: {result.stdout.decode()}{result.stderr.decode()}")
        return result

    def nodetools(self, *args):
        return subprocess.run([self.program, *args], cwd=self.folder, env=self.env, capture_output=True, timeout=600)

    def commit(self, message):
        self.git("add", "-A")
        self.git("commit", "-q", "-m", message)
