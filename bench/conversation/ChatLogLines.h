#pragma once

// Chat lines for the translation benchmarks: a mixed Spanish and English room as it reads over an
// evening, built from a fixed seed so every run sees the same lines. The mix follows what a busy
// room shows: mostly new sentences, English lines of the room's English speakers, short greetings
// and reactions that come back again and again, a bot's announcements and lines quoted back.

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace chatlog {

inline const std::array<const char*, 12> kSubjects = {
    "mañana", "esta noche", "el sábado",    "después del trabajo",
    "hoy",    "el domingo", "a las cinco",  "la semana que viene",
    "luego",  "en verano",  "por la tarde", "ahora mismo"};
inline const std::array<const char*, 12> kPhrases = {"voy a la playa con mis amigos",
                                                     "tengo que terminar el informe",
                                                     "vemos la película nueva en casa",
                                                     "cocino paella para toda la familia",
                                                     "salimos a cenar al centro",
                                                     "juego al fútbol con mis primos",
                                                     "estudio para el examen de mañana",
                                                     "llamo a mi madre por teléfono",
                                                     "compramos las entradas del concierto",
                                                     "arreglo la bicicleta de mi hermano",
                                                     "leo el libro que me recomendaste",
                                                     "visitamos a los abuelos en el pueblo"};
inline const std::array<const char*, 10> kEndings = {"",
                                                     " ¿vienes?",
                                                     " si no llueve",
                                                     " como siempre",
                                                     " ¿qué os parece?",
                                                     " aunque estoy cansado",
                                                     " por fin",
                                                     " con Ana y Luis",
                                                     " si puedo",
                                                     " y luego hablamos"};
inline const std::array<const char*, 8> kEnglish = {
    "I think the meeting is at five tomorrow",   "sorry I was away for a while",
    "does anyone know a good place to eat here", "my train is late again tonight",
    "that sounds like a great plan to me",       "I will send you the photos later today",
    "we should play again next weekend",         "the new version works much better now"};
inline const std::array<const char*, 12> kShort = {"hola",    "jaja",   "sí",     "gracias",
                                                   "buenas",  "ok",     "jajaja", "vale",
                                                   "que tal", "genial", "adiós",  "buenas noches"};
inline const std::array<const char*, 3> kBot = {"Recuerda: las normas de la sala están en el tema",
                                                "Bienvenidos a la sala, sed amables con todos",
                                                "La reunión semanal empieza a las cinco en punto"};

// A new Spanish sentence, almost never seen before in a log of a few thousand lines.
inline std::string NewSentence(std::mt19937& random) {
    std::string line = kSubjects[random() % kSubjects.size()];
    line += ' ';
    line += kPhrases[random() % kPhrases.size()];
    line += kEndings[random() % kEndings.size()];
    return line;
}

// The realistic mix: 55 % new sentences, 15 % English, 15 % short reactions, 5 % bot lines and
// 10 % lines quoted back from earlier.
inline std::vector<std::string> MixedRoom(std::size_t count, unsigned seed = 20261216) {
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned pick = random() % 100;
        if (pick < 55 || (pick >= 90 && lines.empty()))
            lines.push_back(NewSentence(random));
        else if (pick < 70)
            lines.push_back(kEnglish[random() % kEnglish.size()]);
        else if (pick < 85)
            lines.push_back(kShort[random() % kShort.size()]);
        else if (pick < 90)
            lines.push_back(kBot[random() % kBot.size()]);
        else
            lines.push_back(
                lines[lines.size() - 1 - random() % std::min<std::size_t>(lines.size(), 50)]);
    }
    return lines;
}

// The worst case for detection and the cache: every line new, long enough to be detected, and
// in the room language, so neither saves a call.
inline std::vector<std::string> AllNew(std::size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(NewSentence(random) + " " + std::to_string(i));
    return lines;
}

} // namespace chatlog
