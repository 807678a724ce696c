"""Paths as the Windows programs under Wine take them."""
import os


def windows_path(path):
    """The Windows name of a Linux path: Wine's drive Z: is the Linux root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
