#!/usr/bin/python3
"""The demo partner: a small bot that sits in a room of a local IRC server and answers whatever
is said there, in Spanish or in French, so that a newcomer can try Parlevox's translation.

    demo-partner.py --port 6667 [--host 127.0.0.1] [--room #parlevox] [--language es|fr]

It answers in its own language (Spanish unless told otherwise), and in French when someone
writes to it in French. It never answers notices, actions or away notices, and it takes a
moment before each answer, like a person typing.
"""

import argparse
import itertools
import random
import re
import sys

import irc.bot
import irc.buffer
import irc.client

REPLIES = {
    "es": {
        "hello": ["¡Hola! Bienvenido a la sala. ¿Cómo estás?",
                  "¡Hola! Me alegro de verte. ¿De dónde eres?"],
        "how": ["Estoy muy bien, gracias. Hoy hace buen tiempo aquí.",
                "Bien, gracias. Estoy leyendo un libro muy interesante."],
        "name": ["Me llamo Lucía. Vivo en Madrid."],
        "thanks": ["De nada. Es un placer hablar contigo."],
        "bye": ["¡Adiós! Hasta pronto.", "¡Hasta luego! Que tengas un buen día."],
        "question": ["Buena pregunta. Creo que sí.", "No lo sé, pero me gusta la idea."],
        "other": ["Es muy interesante. Cuéntame más.",
                  "Estoy de acuerdo contigo.",
                  "Me gusta mucho hablar con gente de otros países.",
                  "¿Te gusta la música? Yo escucho música todos los días.",
                  "Esta sala es para practicar idiomas."],
    },
    "fr": {
        "hello": ["Bonjour ! Bienvenue dans le salon. Comment allez-vous ?",
                  "Salut ! Je suis contente de vous voir. D'où venez-vous ?"],
        "how": ["Je vais très bien, merci. Il fait beau aujourd'hui.",
                "Bien, merci. Je lis un livre très intéressant."],
        "name": ["Je m'appelle Camille. J'habite à Paris."],
        "thanks": ["De rien. C'est un plaisir de parler avec vous."],
        "bye": ["Au revoir ! À bientôt.", "À plus tard ! Bonne journée."],
        "question": ["Bonne question. Je crois que oui.", "Je ne sais pas, mais j'aime l'idée."],
        "other": ["C'est très intéressant. Racontez-moi plus.",
                  "Je suis d'accord avec vous.",
                  "J'aime beaucoup parler avec des gens d'autres pays.",
                  "Vous aimez la musique ? J'écoute de la musique tous les jours.",
                  "Ce salon est fait pour pratiquer les langues."],
    },
}

# What a message is about, by words in English, Spanish or French (the newcomer may send any).
TOPICS = [
    ("bye", r"\b(bye|goodbye|adi[oó]s|hasta luego|au revoir|salut)\b.*\b(bye|later|luego|bient[oô]t)\b|\b(bye|goodbye|adi[oó]s|au revoir)\b"),
    ("thanks", r"\b(thanks|thank you|gracias|merci)\b"),
    ("how", r"\b(how are you|c[oó]mo est[aá]s|qu[eé] tal|comment (allez|vas|[cç]a)|[cç]a va)\b"),
    ("name", r"\b(your name|who are you|c[oó]mo te llamas|nombre|qui es|comment tu t'appelles|vous appelez)\b"),
    ("hello", r"\b(hello|hi|hey|hola|buenos d[ií]as|bonjour|salut|coucou)\b"),
]
FRENCH = re.compile(r"\b(bonjour|salut|merci|je|vous|tu|c'est|est-ce|oui|non|avec|très|ça)\b",
                    re.IGNORECASE)


def topic_of(text):
    lowered = text.lower()
    for topic, pattern in TOPICS:
        if re.search(pattern, lowered):
            return topic
    return "question" if lowered.rstrip().endswith("?") else "other"


class Partner(irc.bot.SingleServerIRCBot):
    def __init__(self, host, port, room, language, nickname):
        super().__init__([(host, port)], nickname, "Parlevox demo partner")
        self.room = room
        self.language = language
        self.others = {lang: itertools.cycle(random.sample(r["other"], len(r["other"])))
                       for lang, r in REPLIES.items()}

    def on_nicknameinuse(self, connection, event):
        connection.nick(connection.get_nickname() + "_")

    def on_welcome(self, connection, event):
        connection.join(self.room)

    def on_join(self, connection, event):
        if event.source.nick != connection.get_nickname():
            self.later(connection, self.room, self.reply("hello", self.language))

    def on_pubmsg(self, connection, event):
        self.answer(connection, self.room, event.arguments[0])

    def on_privmsg(self, connection, event):
        self.answer(connection, event.source.nick, event.arguments[0])

    def answer(self, connection, target, text):
        if not text or text.startswith("\x01"):
            return
        language = "fr" if FRENCH.search(text) else self.language
        self.later(connection, target, self.reply(topic_of(text), language))

    def reply(self, topic, language):
        if topic == "other":
            return next(self.others[language])
        return random.choice(REPLIES[language][topic])

    def later(self, connection, target, text):
        delay = 1.0 + random.random()
        connection.execute_delayed(delay, self.send, (connection, target, text))

    @staticmethod
    def send(connection, target, text):
        if connection.is_connected():
            connection.privmsg(target, text)


def main():
    # Bytes that are not UTF-8 must not stop the bot.
    irc.buffer.DecodingLineBuffer.errors = "replace"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--room", default="#parlevox")
    parser.add_argument("--language", choices=sorted(REPLIES), default="es")
    parser.add_argument("--nickname", default=None)
    args = parser.parse_args()
    nickname = args.nickname or ("Lucia" if args.language == "es" else "Camille")
    try:
        Partner(args.host, args.port, args.room, args.language, nickname).start()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
