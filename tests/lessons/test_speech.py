"""The voice is given what it can say right: grouped digits, amounts in lempiras, ordinals and
words it would spell out, and nothing else of a sentence changes."""
import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))

from lessons.speech import spoken  # noqa: E402


class Spoken(unittest.TestCase):
    def test_written_forms_the_voice_misreads(self):
        cases = [
            ("hasta 12,000 lempiras de una vez", "hasta 12000 lempiras de una vez"),
            ("costaba 3,000 lempiras.", "costaba 3000 lempiras."),
            ("un millón: 1,000,000", "un millón: 1000000"),
            ("Guardaste L 600.", "Guardaste 600 lempiras."),
            ("Son L\u00a01,500.00 al mes.", "Son 1500 lempiras al mes."),
            ("De 1.º a 6.º grado", "De primero a sexto grado"),
            ("Tu PIN es secreto; el PIN no se dice.", "Tu pin es secreto; el pin no se dice."),
        ]
        for written, said in cases:
            with self.subTest(written=written):
                self.assertEqual(spoken(written), said)

    def test_what_it_reads_right_is_left_alone(self):
        for text in ("Escribe 3, por los tres meses.", "como 100, 200 u 800", "Toca Sí, A veces o No.",
                     "La PINTURA y el PINO", "Lempira 20", "¡Muy bien! Guardaste 200 lempiras."):
            with self.subTest(text=text):
                self.assertEqual(spoken(text), text)


if __name__ == "__main__":
    unittest.main()
