#include "host/device_texts.hpp"

#include <array>

namespace automation {
namespace {

// en, ru, es, pt, ar
using Row = std::array<const char*, 5>;

const Row& row(DeviceText t) {
    static const Row rows[] = {
        {"Your privacy", "Ваша конфиденциальность", "Tu privacidad", "Sua privacidade", "خصوصيتك"},
        {"Your privacy choices", "Настройки конфиденциальности", "Tus opciones de privacidad",
         "Suas escolhas de privacidade", "خياراتك للخصوصية"},
        {"We and our partners use data from this device to show you personalised ads and to measure them. You can "
         "accept, or reject and still see ads that are not personalised.",
         "Мы и наши партнёры используем данные с этого устройства, чтобы показывать вам персонализированную рекламу "
         "и оценивать её эффективность. Вы можете согласиться или отказаться и видеть неперсонализированную рекламу.",
         "Nosotros y nuestros socios usamos datos de este dispositivo para mostrarte anuncios personalizados y "
         "medirlos. Puedes aceptar, o rechazar y seguir viendo anuncios no personalizados.",
         "Nós e nossos parceiros usamos dados deste dispositivo para mostrar anúncios personalizados e medi-los. "
         "Você pode aceitar, ou recusar e continuar vendo anúncios não personalizados.",
         "نستخدم نحن وشركاؤنا بيانات من هذا الجهاز لنعرض لك إعلانات مخصصة ونقيس أداءها. يمكنك القبول، أو الرفض "
         "مع الاستمرار في رؤية إعلانات غير مخصصة."},
        {"We and our partners may share information about your use of this app to show you ads that fit you. You "
         "can opt out of this sharing.",
         "Мы и наши партнёры можем передавать сведения о том, как вы пользуетесь этим приложением, чтобы показывать "
         "подходящую вам рекламу. Вы можете отказаться от такой передачи.",
         "Nosotros y nuestros socios podemos compartir información sobre cómo usas esta aplicación para mostrarte "
         "anuncios que te interesen. Puedes negarte a que se comparta.",
         "Nós e nossos parceiros podemos compartilhar informações sobre o seu uso deste aplicativo para mostrar "
         "anúncios do seu interesse. Você pode recusar esse compartilhamento.",
         "قد نشارك نحن وشركاؤنا معلومات عن استخدامك لهذا التطبيق لنعرض لك إعلانات تناسبك. يمكنك رفض هذه "
         "المشاركة."},
        {"Accept", "Принять", "Aceptar", "Aceitar", "قبول"},
        {"Reject", "Отклонить", "Rechazar", "Recusar", "رفض"},
        {"Do not share", "Не передавать", "No compartir", "Não compartilhar", "عدم المشاركة"},
        {"Rewarded video", "Видео с наградой", "Vídeo con recompensa", "Vídeo premiado", "فيديو بمكافأة"},
        {"Advertisement", "Реклама", "Anuncio", "Anúncio", "إعلان"},
        {"Test video", "Тестовое видео", "Vídeo de prueba", "Vídeo de teste", "فيديو تجريبي"},
        {"Test ad", "Тестовая реклама", "Anuncio de prueba", "Anúncio de teste", "إعلان تجريبي"},
        {"Reward earned", "Награда получена", "Recompensa obtenida", "Recompensa recebida", "حصلت على المكافأة"},
        {"{n} s left", "Осталось {n} с", "Quedan {n} s", "Faltam {n} s", "متبقٍ {n} ث"},
        {"Close", "Закрыть", "Cerrar", "Fechar", "إغلاق"},
        {"Close in {n}", "Закрыть через {n}", "Cerrar en {n}", "Fechar em {n}", "إغلاق بعد {n}"},
        {"Ad", "Реклама", "Anuncio", "Anúncio", "إعلان"},
        {"Ad  \u00b7  Test banner", "Реклама  \u00b7  Тестовый баннер", "Anuncio  \u00b7  Banner de prueba",
         "Anúncio  \u00b7  Banner de teste", "إعلان  \u00b7  بانر تجريبي"},
        {"Link copied to the clipboard", "Ссылка скопирована в буфер обмена", "Enlace copiado al portapapeles",
         "Link copiado para a área de transferência", "تم نسخ الرابط إلى الحافظة"},
        {"The link could not be copied", "Не удалось скопировать ссылку", "No se pudo copiar el enlace",
         "Não foi possível copiar o link", "تعذّر نسخ الرابط"},
        {"Storage is full: your latest changes could not be kept", "Память заполнена: последние изменения не сохранены",
         "El almacenamiento está lleno: no se pudieron guardar tus últimos cambios",
         "O armazenamento está cheio: não foi possível guardar suas últimas alterações",
         "مساحة التخزين ممتلئة: تعذّر حفظ آخر تغييراتك"},
    };
    return rows[static_cast<int>(t)];
}

}  // namespace

const char* device_text(DeviceText text, Language language) { return row(text)[static_cast<int>(language)]; }

std::string device_text_n(DeviceText text, Language language, const std::string& n) {
    std::string s = device_text(text, language);
    if (const auto at = s.find("{n}"); at != std::string::npos) s.replace(at, 3, n);
    return s;
}

}  // namespace automation
